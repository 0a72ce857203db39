// SPDX-License-Identifier: MIT
#include "quarks/synchronization.h"

#include "quarks/debugOutput.h"
#include "quarks/tStatus.h"

#include <cstddef>

// Puts the platform's mutex and critical section under the status convention: once the status
// holds an error, construct and acquire leave the system object alone, and a failure of their own
// is recorded there. Construct notes its outcome in a flag that only the matching destruct reads.
// Acquire and release do not look at that flag, so they need an object whose construction
// succeeded. Release belongs only after an acquire that returned true.
void nQVBRIXS100_constructMutex(nQVBRIXS100_tMutex* mutex,
                                nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != NULL);
    nQVBRIXS100_assert(mutex != NULL);
    mutex->handle = nullptr;
    if (nQVBRIXS100_isNotFatalStatus(statusPtr)) {
        mutex->handle = nPlatform::createMutex();
        if (mutex->handle == nullptr) {
            // The system's error number goes only to the debugger output; the status gets
            // kStatusMemoryFull whatever the cause.
            nQVBRIXS100_printf(
                "CreateMutex failed in nQVBRIXS100_constructMutex with OS status %u\n",
                static_cast<unsigned>(nPlatform::lastError()));
            QV_SET_STATUS(statusPtr, kStatusMemoryFull);
        }
    }
    // False after an earlier error as well as after a failed creation, so destruct closes only a
    // handle that was made here.
    mutex->valid = nQVBRIXS100_isNotFatalStatus(statusPtr);
}

bool nQVBRIXS100_acquireMutex(nQVBRIXS100_tMutex* mutex, nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != NULL);
    nQVBRIXS100_assert(mutex != NULL);
    if (nQVBRIXS100_isFatalStatus(statusPtr)) {
        return false;
    }
    switch (nPlatform::waitForMutex(mutex->handle)) {
    case nPlatform::tWaitResult::acquired:
        return true;
    case nPlatform::tWaitResult::timedOut:
        // Does not return, so control cannot fall through into the abandoned case.
        nQVBRIXS100_debugException(
            "WaitForSingleObject with INFINITE wait returned WAIT_TIMEOUT.\n");
    case nPlatform::tWaitResult::abandoned:
        // The system handed over a mutex whose owner ended while holding it.
        // Report the failure, but give the mutex back: kept, it would block
        // every later acquisition in the process for ever.
        nPlatform::releaseMutex(mutex->handle);
        break;
    case nPlatform::tWaitResult::failed:
        break;
    }
    // Abandoned and failed waits both end here: the caller does not hold the mutex and must not
    // release it.
    QV_SET_STATUS(statusPtr, kStatusWaitFailed);
    return false;
}

void nQVBRIXS100_releaseMutex(nQVBRIXS100_tMutex* mutex) noexcept {
    nQVBRIXS100_assert(mutex != NULL);
    nPlatform::releaseMutex(mutex->handle);
}

void nQVBRIXS100_destructMutex(nQVBRIXS100_tMutex* mutex) noexcept {
    // Null is accepted here, unlike in the other calls, and clearing the flag makes a second
    // destruct do nothing.
    if (mutex != NULL && mutex->valid) {
        nPlatform::closeHandle(mutex->handle);
        mutex->valid = false;
    }
}

void nQVBRIXS100_constructCriticalSection(nQVBRIXS100_tCriticalSection* mutex,
                                          nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != NULL);
    nQVBRIXS100_assert(mutex != NULL);
    // The status is tested first, so an earlier error skips initialization.
    if (nQVBRIXS100_isNotFatalStatus(statusPtr) &&
        !nPlatform::initializeCriticalSection(mutex->criticalSection)) {
        QV_SET_STATUS(statusPtr, kStatusMemoryFull);
    }
    mutex->initialized = nQVBRIXS100_isNotFatalStatus(statusPtr);
}

bool nQVBRIXS100_acquireCriticalSection(nQVBRIXS100_tCriticalSection* mutex,
                                        nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != NULL);
    nQVBRIXS100_assert(mutex != NULL);
    if (nQVBRIXS100_isFatalStatus(statusPtr)) {
        return false;
    }
    // Entering can fail; false then means the section is not held.
    if (!nPlatform::enterCriticalSection(mutex->criticalSection)) {
        QV_SET_STATUS(statusPtr, kStatusMemoryFull);
        return false;
    }
    return true;
}

void nQVBRIXS100_releaseCriticalSection(nQVBRIXS100_tCriticalSection* mutex) noexcept {
    nQVBRIXS100_assert(mutex != NULL);
    nPlatform::leaveCriticalSection(mutex->criticalSection);
}

void nQVBRIXS100_destructCriticalSection(nQVBRIXS100_tCriticalSection* mutex) noexcept {
    // Deletes only a section that construct initialized, and only once.
    if (mutex != NULL && mutex->initialized) {
        nPlatform::deleteCriticalSection(mutex->criticalSection);
        mutex->initialized = false;
    }
}
