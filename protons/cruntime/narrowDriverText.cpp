// SPDX-License-Identifier: MIT
#include "protons/cruntime/narrowDriverText.h"

namespace {

// Turns UTF-16 units into bytes in two passes. The first finds the end of the text and whether
// every unit fits in one byte; the second then copies units as they are, or decodes characters and
// encodes them as UTF-8. The choice holds for the whole text: U+00E9 alone becomes the byte E9,
// but C3 A9 when a unit above 0xFF stands anywhere before the end.
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character at units[position] and the units it takes; an unpaired
// surrogate is U+FFFD.
char32_t characterAt(const char16_t* units, std::size_t end, std::size_t position,
                     std::size_t& unitsTaken) noexcept {
    const char16_t unit = units[position];
    unitsTaken = 1;
    // The bound is tested before the next unit is read, so a high surrogate in the last unit
    // counts as unpaired.
    if (isHighSurrogate(unit) && position + 1 < end && isLowSurrogate(units[position + 1])) {
        unitsTaken = 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (static_cast<char32_t>(units[position + 1]) - 0xDC00);
    }
    return isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacementCharacter : unit;
}

// The UTF-8 bytes of one character; returns how many.
std::size_t encodeUtf8(char32_t character, unsigned char (&bytes)[4]) noexcept {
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
        // The top four bits go in the lead byte, then six in each of the others: U+20AC gives E2
        // 82 AC.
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

} // namespace

std::size_t narrowDriverText(const char16_t* units, std::size_t unitCount, char* text,
                             std::size_t maxBytes) noexcept {
    std::size_t end = 0;
    bool latin1 = true;
    while (end < unitCount && units[end] != 0) {
        latin1 = latin1 && units[end] <= 0xFF;
        ++end;
    }
    std::size_t length = 0;
    if (latin1) {
        for (; length < end && length < maxBytes; ++length) {
            text[length] = static_cast<char>(static_cast<unsigned char>(units[length]));
        }
    } else {
        std::size_t unitsTaken = 0;
        for (std::size_t position = 0; position < end; position += unitsTaken) {
            unsigned char bytes[4];
            const std::size_t byteCount =
                encodeUtf8(characterAt(units, end, position, unitsTaken), bytes);
            // length never exceeds maxBytes, so the subtraction cannot wrap. The loop ends here
            // even if a later, shorter character would fit.
            if (byteCount > maxBytes - length) {
                break;
            }
            for (std::size_t i = 0; i < byteCount; ++i) {
                text[length++] = static_cast<char>(bytes[i]);
            }
        }
    }
    text[length] = '\0';
    return length;
}
