// SPDX-License-Identifier: MIT
// The two names a module record must show for its identity, formatted here
// with snprintf rather than by the record's own builders: the descriptive
// name (the four idWords, then "#" and idNumber, all in hexadecimal) and the
// resource name (bus, device and function in decimal); and the narrow form
// of a driver's name text, built from code points rather than unit by unit.
#ifndef QVDORVAXU_TESTS_FUZZ_EXPECTEDNAMES_H
#define QVDORVAXU_TESTS_FUZZ_EXPECTEDNAMES_H

#include "source/tDeviceInfo.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace nFuzz {

inline std::string expectedDescriptiveName(const nQVDORVAX_1_3::tModuleIdentity& identity) {
    char text[64];
    std::snprintf(
        text, sizeof text, "%x %x %x %x #%" PRIx64, static_cast<unsigned>(identity.idWords[0]),
        static_cast<unsigned>(identity.idWords[1]), static_cast<unsigned>(identity.idWords[2]),
        static_cast<unsigned>(identity.idWords[3]), identity.idNumber);
    return text;
}

inline std::string expectedResourceName(const nQVDORVAX_1_3::tModuleIdentity& identity) {
    char text[64];
    std::snprintf(text, sizeof text, "PXI0::%u-%u.%u::INSTR", static_cast<unsigned>(identity.bus),
                  static_cast<unsigned>(identity.device), static_cast<unsigned>(identity.function));
    return text;
}

// Latin-1 when every unit before the first NUL is at most 0xFF (cut after
// 255 bytes), else UTF-8 with U+FFFD for a lone surrogate, cut before the
// first character that does not fit whole into 255 bytes.
inline std::string expectedNarrowName(const char16_t* units, std::size_t unitCount) {
    const std::size_t kMaxBytes = nQVDORVAX_1_3::kMaxNameLength;
    std::vector<char32_t> characters;
    bool latin1 = true;
    for (std::size_t i = 0; i < unitCount && units[i] != 0; ++i) {
        char32_t character = units[i];
        const bool high = character >= 0xD800 && character < 0xDC00;
        if (high && i + 1 < unitCount && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            character = 0x10000 + ((character - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (character >= 0xD800 && character < 0xE000) {
            character = 0xFFFD;
        }
        latin1 = latin1 && character <= 0xFF;
        characters.push_back(character);
    }
    std::string text;
    for (const char32_t character : characters) {
        std::string bytes;
        if (latin1 || character < 0x80) {
            bytes = std::string(1, static_cast<char>(character));
        } else {
            const int continuations = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
            const unsigned leads[] = {0, 0xC0, 0xE0, 0xF0};
            bytes += static_cast<char>(leads[continuations] | (character >> (6 * continuations)));
            for (int k = continuations - 1; k >= 0; --k) {
                bytes += static_cast<char>(0x80 | ((character >> (6 * k)) & 0x3F));
            }
        }
        if (text.size() + bytes.size() > kMaxBytes) {
            break;
        }
        text += bytes;
    }
    return text;
}

} // namespace nFuzz

#endif
