// Debugger output and the fatal stop, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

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
