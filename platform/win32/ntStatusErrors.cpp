// SPDX-License-Identifier: MIT
// NTSTATUS values as the Windows error numbers a failed request leaves, on
// Windows: for the host tool's chassis capture.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

std::uint32_t errorOfNtStatus(std::uint32_t ntStatus) noexcept {
    constexpr std::uint32_t kNoMapping = 317; // ERROR_MR_MID_NOT_FOUND
    using tRtlNtStatusToDosError = ULONG(WINAPI*)(LONG);
    static const auto translate = [] {
        const FARPROC found =
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlNtStatusToDosError");
        return reinterpret_cast<tRtlNtStatusToDosError>(reinterpret_cast<void (*)()>(found));
    }();
    return translate != nullptr ? translate(static_cast<LONG>(ntStatus)) : kNoMapping;
}

} // namespace nPlatform
