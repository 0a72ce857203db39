// SPDX-License-Identifier: MIT
#include "tools/qvpxie/jsonText.h"

#include <cstdio>

namespace nJsonText {

namespace {

// Escapes quotes, backslashes and the bytes `escaped` selects as \u00XX.
template <class tEscaped>
std::string quoted(const std::string& text, tEscaped escaped) {
    std::string result = "\"";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += byte;
        } else if (escaped(c)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            result += escape;
        } else {
            result += byte;
        }
    }
    return result + "\"";
}

} // namespace

std::string quotedUtf8(const std::string& text) {
    return quoted(text, [](unsigned char c) { return c < 0x20; });
}

std::string quotedLatin1(const std::string& text) {
    return quoted(text, [](unsigned char c) { return c < 0x20 || c >= 0x7F; });
}

} // namespace nJsonText
