// SPDX-License-Identifier: MIT
#include "chassisFormat/unicodeText.h"

#include "protons/cruntime/unicodeCharacters.h"

#include <cstddef>
#include <cstdio>

namespace nChassis {

void appendUtf8(std::string& target, std::uint32_t codePoint) {
    unsigned char bytes[4];
    const std::size_t count = nUnicode::encodeUtf8(codePoint, bytes);
    target.append(reinterpret_cast<const char*>(bytes), count);
}

std::u16string toUtf16(const std::string& text) {
    std::u16string result;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t codePoint = length == 1 ? lead
                                              : lead & (length == 2   ? 0x1Fu
                                                        : length == 3 ? 0x0Fu
                                                                      : 0x07u);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            result += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            result += static_cast<char16_t>(codePoint);
        }
        i += length;
    }
    return result;
}

std::string toUtf8(const std::u16string& text) {
    std::string result;
    std::size_t unitsTaken = 0;
    for (std::size_t i = 0; i < text.size(); i += unitsTaken) {
        appendUtf8(result, nUnicode::characterAt(text.data(), text.size(), i, unitsTaken));
    }
    return result;
}

std::string shown(const std::string& name) {
    std::string text;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace nChassis
