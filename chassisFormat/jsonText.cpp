// SPDX-License-Identifier: MIT
#include "chassisFormat/jsonText.h"

#include <cstdio>

namespace nJsonText {

std::string quotedUtf8(const std::string& text) {
    std::string result = "\"";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += byte;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            result += escape;
        } else {
            result += byte;
        }
    }
    return result + "\"";
}

} // namespace nJsonText
