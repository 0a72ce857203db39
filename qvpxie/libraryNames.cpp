// SPDX-License-Identifier: MIT
#include "qvpxie/libraryNames.h"

#include "chassisFormat/unicodeText.h"
#include "protons/cruntime/narrowDriverText.h"
#include "source/tDeviceInfo.h"

#include <cstdint>

namespace nNames {

namespace {

// Whether the bytes are well-formed UTF-8 with a character above U+00FF. A
// Latin-1 text of the library's is such bytes only when its bytes spell such
// UTF-8 (U+00C5 U+00A1 is C5 A1, the UTF-8 of U+0161): the library files
// both texts under the same bytes, and they are taken as UTF-8.
bool isWideUtf8(const std::string& bytes) {
    bool wide = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= bytes.size() ||
                (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        wide = wide || codePoint > 0xFF;
        i += length;
    }
    return wide;
}

} // namespace

std::string libraryName(const std::u16string& text) {
    char narrow[nQVDORVAX_1_3::kMaxNameLength + 1];
    const std::size_t length =
        narrowDriverText(text.data(), text.size(), narrow, nQVDORVAX_1_3::kMaxNameLength);
    return std::string(narrow, length);
}

std::string libraryNameOfUtf8(const std::string& text) {
    return libraryName(nChassis::toUtf16(text));
}

std::string utf8OfLibraryName(const std::string& bytes) {
    if (isWideUtf8(bytes)) {
        return bytes;
    }
    std::string text;
    for (const char byte : bytes) {
        nChassis::appendUtf8(text, static_cast<unsigned char>(byte));
    }
    return text;
}

const char* libraryEncoding(const std::string& bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return isWideUtf8(bytes) ? "UTF-8" : "Latin-1";
        }
    }
    return "ASCII";
}

} // namespace nNames
