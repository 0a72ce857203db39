// SPDX-License-Identifier: MIT
#include "qvpxie/systemErrorText.h"

#include "chassisFormat/windowsErrorText.h"

// Forwards both calls unchanged to nWindowsErrorText, so the wording of error texts has one
// source.
std::string systemErrorText(std::uint32_t error) {
    return nWindowsErrorText::systemText(error);
}

std::string errorWithText(std::uint32_t error) {
    return nWindowsErrorText::errorWithText(error);
}
