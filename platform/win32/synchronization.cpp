// SPDX-License-Identifier: MIT
// Mutex and critical section, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(tCriticalSectionStorage::bytes),
              "the critical section must fit its storage");
static_assert(alignof(CRITICAL_SECTION) <= alignof(tCriticalSectionStorage),
              "the critical section must be aligned in its storage");

static CRITICAL_SECTION* criticalSectionOf(tCriticalSectionStorage& section) noexcept {
    return reinterpret_cast<CRITICAL_SECTION*>(section.bytes);
}

tHandle createMutex() noexcept {
    return CreateMutexA(nullptr, FALSE, nullptr);
}

tWaitResult waitForMutex(tHandle mutex) noexcept {
    switch (WaitForSingleObject(mutex, INFINITE)) {
    case WAIT_OBJECT_0:
        return tWaitResult::acquired;
    case WAIT_ABANDONED:
        return tWaitResult::abandoned;
    case WAIT_TIMEOUT:
        return tWaitResult::timedOut;
    default:
        return tWaitResult::failed;
    }
}

void releaseMutex(tHandle mutex) noexcept {
    ReleaseMutex(mutex);
}

void closeHandle(tHandle handle) noexcept {
    CloseHandle(handle);
}

// The form that reports failure by its result instead of raising an exception.
bool initializeCriticalSection(tCriticalSectionStorage& section) noexcept {
    return InitializeCriticalSectionAndSpinCount(criticalSectionOf(section), 0) != FALSE;
}

// Since Windows Vista entering a critical section cannot fail for want of
// memory (the wait falls back on keyed events), so there is nothing to report.
bool enterCriticalSection(tCriticalSectionStorage& section) noexcept {
    EnterCriticalSection(criticalSectionOf(section));
    return true;
}

void leaveCriticalSection(tCriticalSectionStorage& section) noexcept {
    LeaveCriticalSection(criticalSectionOf(section));
}

void deleteCriticalSection(tCriticalSectionStorage& section) noexcept {
    DeleteCriticalSection(criticalSectionOf(section));
}

} // namespace nPlatform
