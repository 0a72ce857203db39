// SPDX-License-Identifier: MIT
#include "protons/cruntime/narrowDriverText.h"

#include "protons/cruntime/unicodeCharacters.h"

using nUnicode::characterAt;
using nUnicode::encodeUtf8;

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
