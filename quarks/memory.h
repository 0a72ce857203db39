// SPDX-License-Identifier: MIT
// Filling memory on a status record.
#ifndef QVDORVAXU_QUARKS_MEMORY_H
#define QVDORVAXU_QUARKS_MEMORY_H

#include "qvdorvaxu.h"

#include <cstdint>

// Sets size bytes at bufferPtr to value when the status holds no error;
// returns bufferPtr in any case.
void* nQVBRIXS100_setMemory(void* bufferPtr, std::uint8_t value, std::uint32_t size,
                            nQVBRIXS100_tStatus* statusPtr) noexcept;

#endif
