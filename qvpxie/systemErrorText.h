// SPDX-License-Identifier: MIT
// Windows error numbers with the system's text, for qvpxie's messages.
#ifndef QVDORVAXU_QVPXIE_SYSTEMERRORTEXT_H
#define QVDORVAXU_QVPXIE_SYSTEMERRORTEXT_H

#include <cstdint>
#include <string>

// The system's text for the error number in UTF-8, such as "The specified
// module could not be found.", with its inserts removed; empty when the
// system has none (chassisFormat/windowsErrorText.h, which qvsim-setup
// shares).
std::string systemErrorText(std::uint32_t error);

// "error 126 (The specified module could not be found.)", or "error N".
std::string errorWithText(std::uint32_t error);

#endif
