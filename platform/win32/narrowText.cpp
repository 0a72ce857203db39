// SPDX-License-Identifier: MIT
// Narrowing of driver texts with the runtime's wide-to-multibyte conversion,
// on Windows. wcsrtombs with a state of its own converts as wcstombs does,
// without wcstombs's hidden state shared by every thread.
#include "platform/platform.h"

#include <cstring>
#include <cwchar>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds one UTF-16 unit on Windows");

namespace nPlatform {
namespace {

// Units converted by one call; longer texts go unit by unit.
constexpr std::size_t kWholeTextUnits = 255;

constexpr std::size_t kConversionFailed = static_cast<std::size_t>(-1);

bool isHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Converts one character at a time and stops before the first one that
// cannot be converted or would not fit; the bytes before it stay.
std::size_t narrowUnitByUnit(const char16_t* units, std::size_t unitCount, char* text,
                             std::size_t maxBytes) noexcept {
    std::size_t length = 0;
    std::size_t position = 0;
    while (position < unitCount && units[position] != 0) {
        // A surrogate pair is one character.
        wchar_t character[3] = {static_cast<wchar_t>(units[position]), 0, 0};
        std::size_t characterUnits = 1;
        if (isHighSurrogate(units[position]) && position + 1 < unitCount &&
            isLowSurrogate(units[position + 1])) {
            character[1] = static_cast<wchar_t>(units[position + 1]);
            characterUnits = 2;
        }
        char bytes[16];
        const wchar_t* source = character;
        std::mbstate_t state{};
        // With a state of its own the conversion is safe on every thread.
        // NOLINTNEXTLINE(concurrency-mt-unsafe)
        const std::size_t byteCount = std::wcsrtombs(bytes, &source, sizeof bytes, &state);
        if (byteCount == kConversionFailed || byteCount == 0 || byteCount > maxBytes - length) {
            break;
        }
        std::memcpy(text + length, bytes, byteCount);
        length += byteCount;
        position += characterUnits;
    }
    return length;
}

} // namespace

void narrowText(const char16_t* units, std::size_t unitCount, char* text,
                std::size_t maxBytes) noexcept {
    std::size_t length = kConversionFailed;
    if (unitCount <= kWholeTextUnits) {
        // A driver text may fill all its units without a NUL: the conversion
        // gets a terminated copy.
        wchar_t wide[kWholeTextUnits + 1];
        for (std::size_t i = 0; i < unitCount; ++i) {
            wide[i] = static_cast<wchar_t>(units[i]);
        }
        wide[unitCount] = 0;
        // Writes no NUL when it fills all maxBytes bytes.
        const wchar_t* source = wide;
        std::mbstate_t state{};
        length = std::wcsrtombs(text, &source, maxBytes, &state); // NOLINT(concurrency-mt-unsafe)
    }
    if (length == kConversionFailed || length > maxBytes) {
        // A text too long for one call, or a failed call (which may have left
        // anything in the text): one character at a time.
        length = narrowUnitByUnit(units, unitCount, text, maxBytes);
    }
    text[length] = '\0';
}

} // namespace nPlatform
