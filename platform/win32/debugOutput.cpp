// SPDX-License-Identifier: MIT
// Debugger output, the fatal stop and the last error, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

std::uint32_t lastError() noexcept {
    return GetLastError();
}

void setLastError(std::uint32_t error) noexcept {
    SetLastError(error);
}

void outputDebugString(const char* text) noexcept {
    OutputDebugStringA(text);
}

void breakpoint() noexcept {
    DebugBreak();
}

void terminateProcess(unsigned exitCode) noexcept {
    TerminateProcess(GetCurrentProcess(), exitCode);
    ExitProcess(exitCode); // not reached; keeps the promise of [[noreturn]]
}

} // namespace nPlatform
