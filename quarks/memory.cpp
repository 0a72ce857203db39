// SPDX-License-Identifier: MIT
#include "quarks/memory.h"

#include "quarks/debugOutput.h"
#include "quarks/tStatus.h"

#include <cstddef>
#include <cstring>

// Fills memory under the status convention. Both pointers are checked before the status, so a null
// buffer is fatal even with size 0 or an earlier error.
void* nQVBRIXS100_setMemory(void* bufferPtr, std::uint8_t value, std::uint32_t size,
                            nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    nQVBRIXS100_assert(bufferPtr != NULL);
    if (nQVBRIXS100_isNotFatalStatus(statusPtr)) {
        std::memset(bufferPtr, value, size);
    }
    return bufferPtr;
}
