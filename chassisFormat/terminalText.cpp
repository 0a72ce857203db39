// SPDX-License-Identifier: MIT
#include "chassisFormat/terminalText.h"

#include <cstddef>

namespace nTerminalText {

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (overlong forms,
// surrogates and code points above U+10FFFF are not), or 0.
std::size_t sequenceLength(const std::string& text, std::size_t i, char32_t& character) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC2 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF5 ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    character = length == 1 ? lead : static_cast<char32_t>(lead & (0x7Fu >> length));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        character = (character << 6) | (next & 0x3F);
    }
    const char32_t fewest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = character >= fewest[length] && character <= 0x10FFFF &&
                       (character < 0xD800 || character > 0xDFFF);
    return valid ? length : 0;
}

// \xNN for a byte, \uNNNN for a character.
void appendEscape(std::string& result, bool byte, unsigned value) {
    const char digits[] = "0123456789abcdef";
    result += byte ? "\\x" : "\\u";
    for (int shift = byte ? 4 : 12; shift >= 0; shift -= 4) {
        result += digits[(value >> shift) & 0xF];
    }
}

} // namespace

std::string escaped(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t character = 0;
        const std::size_t length = sequenceLength(text, i, character);
        if (length == 0) {
            appendEscape(result, true, static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (character == '\n') {
            result += "\\n";
        } else if (character == '\r') {
            result += "\\r";
        } else if (character == '\t') {
            result += "\\t";
        } else if (character < 0x20 || character == 0x7F) {
            appendEscape(result, true, static_cast<unsigned>(character));
        } else if (character >= 0x80 && character <= 0x9F) {
            appendEscape(result, false, static_cast<unsigned>(character));
        } else {
            result.append(text, i, length);
        }
        i += length;
    }
    return result;
}

} // namespace nTerminalText
