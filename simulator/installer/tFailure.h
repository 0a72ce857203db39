// SPDX-License-Identifier: MIT
// How qvsim-setup fails: a one-line message, thrown up to main, which prints
// it and exits with 1; for a failed Win32 call it ends in the system's text.
#ifndef QVSIM_INSTALLER_TFAILURE_H
#define QVSIM_INSTALLER_TFAILURE_H

#include <string>

#include <windows.h>

namespace nSetup {

struct tFailure {
    std::string message;
};

// "error N (the system's description)", or "error N" when it has none.
std::string systemMessage(DWORD error);

[[noreturn]] void failWith(const std::string& what, DWORD error);
[[noreturn]] void failWithLastError(const std::string& what);

} // namespace nSetup

#endif
