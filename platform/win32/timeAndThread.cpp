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

static_assert(TLS_OUT_OF_INDEXES == kNoThreadSlot, "the failed slot");

tThreadSlot allocateThreadSlot() noexcept {
    return TlsAlloc();
}

// TlsGetValue sets the last error to 0 when it succeeds: keep the caller's.
void* threadSlotValue(tThreadSlot slot) noexcept {
    const DWORD error = GetLastError();
    void* value = TlsGetValue(slot);
    SetLastError(error);
    return value;
}

void setThreadSlotValue(tThreadSlot slot, void* value) noexcept {
    TlsSetValue(slot, value);
}

void freeThreadSlot(tThreadSlot slot) noexcept {
    TlsFree(slot);
}

} // namespace nPlatform
