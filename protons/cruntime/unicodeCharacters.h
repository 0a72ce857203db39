// SPDX-License-Identifier: MIT
// UTF-16 characters and their UTF-8 bytes: the one encoder that the
// library's name narrowing and the tools' text conversions share. No
// allocation and no runtime, so that the DLL can use it.
#ifndef QVDORVAXU_PROTONS_CRUNTIME_UNICODECHARACTERS_H
#define QVDORVAXU_PROTONS_CRUNTIME_UNICODECHARACTERS_H

#include <cstddef>

namespace nUnicode {

constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool isHighSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character at units[position] (position < end) and the units it
// takes; an unpaired surrogate is U+FFFD.
inline char32_t characterAt(const char16_t* units, std::size_t end, std::size_t position,
                            std::size_t& unitsTaken) noexcept {
    const char16_t unit = units[position];
    unitsTaken = 1;
    if (isHighSurrogate(unit) && position + 1 < end && isLowSurrogate(units[position + 1])) {
        unitsTaken = 2;
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (static_cast<char32_t>(units[position + 1]) - 0xDC00);
    }
    return isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacementCharacter : unit;
}

// The UTF-8 bytes of one character (at most 0x10FFFF, not a surrogate);
// returns how many.
inline std::size_t encodeUtf8(char32_t character, unsigned char (&bytes)[4]) noexcept {
    if (character < 0x80) {
        bytes[0] = static_cast<unsigned char>(character);
        return 1;
    }
    if (character < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (character >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (character >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (character >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((character >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (character & 0x3F));
    return 4;
}

} // namespace nUnicode

#endif
