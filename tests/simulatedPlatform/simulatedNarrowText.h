// SPDX-License-Identifier: MIT
// The narrowing of driver texts that the runtime's wcstombs does in the "C"
// locale a process starts with: units 0x0001 to 0x00FF become the byte of
// the same value; a NUL unit, a unit above 0x00FF, the end of the units or
// maxBytes bytes end the text, which is always terminated (`text` has room
// for maxBytes + 1). The simulated machine narrows this way; the tests of
// the real platform compare the runtime with it.
#ifndef QVDORVAXU_TESTS_SIMULATEDPLATFORM_SIMULATEDNARROWTEXT_H
#define QVDORVAXU_TESTS_SIMULATEDPLATFORM_SIMULATEDNARROWTEXT_H

#include <cstddef>

namespace nSimulation {

inline void narrowTextInCLocale(const char16_t* units, std::size_t unitCount, char* text,
                                std::size_t maxBytes) noexcept {
    std::size_t length = 0;
    while (length < unitCount && length < maxBytes) {
        const char16_t unit = units[length];
        if (unit == 0 || unit > 0xFF) {
            break;
        }
        text[length] = static_cast<char>(static_cast<unsigned char>(unit));
        ++length;
    }
    text[length] = '\0';
}

} // namespace nSimulation

#endif
