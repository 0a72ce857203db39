// SPDX-License-Identifier: MIT
// How qvsim-setup fails: a one-line message, thrown up to main, which prints
// it and exits with its code (1, or 2 for wrong usage); for a failed Win32
// call it ends in the system's text.
#ifndef QVSIM_INSTALLER_TFAILURE_H
#define QVSIM_INSTALLER_TFAILURE_H

#include <string>

#include <windows.h>

namespace nSetup {

// Exit codes: a fault of the chassis file or a failure to install or change
// the chassis; wrong usage, or a FILE that is not a file that can be read.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct tFailure {
    std::string message;
    int exitCode = kExitFailure;
};

// "error N (the system's description)", or "error N" when it has none; the
// description's inserts (%1) removed.
std::string systemMessage(DWORD error);

[[noreturn]] void failWith(const std::string& what, DWORD error);
[[noreturn]] void failWithLastError(const std::string& what);

} // namespace nSetup

#endif
