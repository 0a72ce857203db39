// SPDX-License-Identifier: MIT
// The calling thread's description.
#ifndef QVDORVAXU_QUARKS_THREAD_H
#define QVDORVAXU_QUARKS_THREAD_H

#include "platform/platform.h"
#include "qvdorvaxu.h"

#include <cstdint>

struct nQVBRIXS100_tThreadInfo {
    std::uint32_t threadId;
    nPlatform::tHandle threadHandle; // meaningful only on the thread that filled it
    bool idValid;
    bool handleValid;
};

// Fills the record for the calling thread unless the status is fatal.
void nQVBRIXS100_getThreadInfo(nQVBRIXS100_tThreadInfo* threadInfo,
                               nQVBRIXS100_tStatus* statusPtr) noexcept;

#endif
