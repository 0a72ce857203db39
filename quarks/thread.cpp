// SPDX-License-Identifier: MIT
#include "quarks/thread.h"

#include "quarks/debugOutput.h"
#include "quarks/tStatus.h"

// Fills the caller's record with the current thread's handle and id and marks both valid. A fatal
// status on entry leaves the record untouched; the status itself is only read.
void nQVBRIXS100_getThreadInfo(nQVBRIXS100_tThreadInfo* threadInfo,
                               nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(threadInfo != 0);
    nQVBRIXS100_assert(statusPtr != 0);
    if (nQVBRIXS100_isFatalStatus(statusPtr)) {
        return;
    }
    threadInfo->idValid = true;
    threadInfo->handleValid = true;
    threadInfo->threadHandle = nPlatform::currentThreadPseudoHandle();
    threadInfo->threadId = nPlatform::currentThreadId();
}
