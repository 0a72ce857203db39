// SPDX-License-Identifier: MIT
#include "simulator/installer/tFailure.h"

#include "chassisFormat/windowsErrorText.h"

namespace nSetup {

std::string systemMessage(DWORD error) {
    return nWindowsErrorText::errorWithText(error);
}

void failWith(const std::string& what, DWORD error) {
    // The code arrives by value, so FormatMessageA may change the thread's last error without
    // affecting the message.
    throw tFailure{what + ": " + systemMessage(error)};
}

void failWithLastError(const std::string& what) {
    failWith(what, GetLastError());
}

} // namespace nSetup
