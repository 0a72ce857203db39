// SPDX-License-Identifier: MIT
// System clock, the calling thread and thread-local storage slots, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

std::uint32_t tickCount() noexcept {
    return GetTickCount();
}

std::uint32_t clockIntervalHundredNs() noexcept {
    DWORD timeAdjustment = 0;
    DWORD timeIncrement = 0;
    BOOL timeAdjustmentDisabled = FALSE;
    GetSystemTimeAdjustment(&timeAdjustment, &timeIncrement, &timeAdjustmentDisabled);
    return timeIncrement;
}

std::uint32_t currentThreadId() noexcept {
    return GetCurrentThreadId();
}

tHandle currentThreadPseudoHandle() noexcept {
    return GetCurrentThread();
}

} // namespace nPlatform
