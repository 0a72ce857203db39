// SPDX-License-Identifier: MIT
#include "protons/cruntime/stringUtilities.h"

#include "quarks/debugOutput.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

namespace {

// Formats numbers by writing their digits lowest first and reversing them in place, so the digit
// count need not be known beforehand. Parsing goes the other way, from the highest digit down,
// after the white space and prefix are skipped with the same character routines that callers can
// use. Formatters return the position of their NUL, which lets one continue where another stopped.
// No state is kept between calls.
char digitCharacter(std::uint64_t digit) noexcept {
    return static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
}

// last is one past the final character, so it is decremented before each read; an empty range is
// left alone.
void reverseInPlace(char* first, char* last) noexcept {
    while (first < last) {
        const char kept = *first;
        *first++ = *--last;
        *last = kept;
    }
}

// The value's digits, lowest first, from `digits` on; at least one.
char* writeDigitsReversed(char* digits, std::uint64_t value, std::uint32_t base) noexcept {
    char* end = digits;
    do {
        *end++ = digitCharacter(value % base);
        value /= base;
    } while (value != 0);
    return end;
}

// Only meaningful for a character that isDigitOfBase has accepted; both 'f' and 'F' give 15.
std::uint32_t digitValue(char character) noexcept {
    if (character >= '0' && character <= '9') {
        return static_cast<std::uint32_t>(character - '0');
    }
    return static_cast<std::uint32_t>(toLowerAscii(character) - 'a' + 10);
}

} // namespace

char* formatUnsigned(char* buffer, std::uint64_t value, std::uint32_t base) noexcept {
    // Base 0 cannot divide and base 1 never ends.
    nQVBRIXS100_assert(base >= 2);
    char* digits = buffer;
    if (base == 16) {
        *digits++ = '0';
        *digits++ = 'x';
    } else if (base != 10) {
        // Recurses only once, because base 10 writes no prefix. The '#' then replaces the NUL of
        // the inner call: 5 in base 2 becomes 2#101.
        digits = formatUnsigned(digits, base, 10);
        *digits++ = '#';
    }
    char* end = writeDigitsReversed(digits, value, base);
    // Starts at digits rather than buffer, so that the prefix stays in front.
    reverseInPlace(digits, end);
    *end = '\0';
    return end;
}

char* formatSigned(char* buffer, std::int64_t value, std::uint32_t base) noexcept {
    if (value < 0) {
        *buffer++ = '-';
        // Negated as an unsigned number, so the most negative value has its magnitude.
        return formatUnsigned(buffer, 0u - static_cast<std::uint64_t>(value), base);
    }
    return formatUnsigned(buffer, static_cast<std::uint64_t>(value), base);
}

char* formatUnsignedFixedWidth(char* buffer, std::uint64_t value, std::uint64_t width,
                               std::uint32_t base) noexcept {
    nQVBRIXS100_assert(base >= 2);
    char* end = buffer;
    // Runs width times whatever the value: in base 16, 0x1234 at width 2 gives 34 and 5 at width 4
    // gives 0005. Width 0 leaves an empty text.
    for (std::uint64_t written = 0; written < width; ++written) {
        *end++ = digitCharacter(value % base);
        value /= base;
    }
    reverseInPlace(buffer, end);
    *end = '\0';
    return end;
}

std::uint32_t parseUnsigned(const char* text, std::uint32_t base) noexcept {
    if (text == nullptr) {
        return 0;
    }
    text = skipWhiteSpace(text);
    // The prefix is skipped for base 10 as well, so "0x12" then gives 12. A text shorter than two
    // characters is fine, as the comparison stops at its NUL.
    if (compareTextNoCase(text, "0x", 2) == 0) {
        text += 2;
    }
    std::uint32_t value = 0;
    // Stops at the first character that is not a digit, the NUL included; without any digits the
    // result is 0.
    for (; isDigitOfBase(*text, base); ++text) {
        value = value * base + digitValue(*text);
    }
    return value;
}

bool isDigitOfBase(char character, std::uint32_t base) noexcept {
    nQVBRIXS100_assert(base == 10 || base == 16);
    if (character >= '0' && character <= '9') {
        return true;
    }
    const char lower = toLowerAscii(character);
    return base == 16 && lower >= 'a' && lower <= 'f';
}

int compareText(const char* left, const char* right) noexcept {
    for (; *left != '\0' && *right != '\0'; ++left, ++right) {
        // The cast fixes the order whether plain char is signed or not: byte 0xE9 counts as -23
        // and sorts before 'A'.
        const auto a = static_cast<signed char>(*left);
        const auto b = static_cast<signed char>(*right);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // At least one text has ended here, so equal characters mean that both have.
    if (*left == *right) {
        return 0;
    }
    return *left != '\0' ? 1 : -1;
}

int compareTextNoCase(const char* left, const char* right, std::uint32_t count) noexcept {
    for (; count != 0 && *left != '\0' && *right != '\0' &&
           toLowerAscii(*left) == toLowerAscii(*right);
         ++left, ++right, --count) {
    }
    // Must come before the characters are compared: once count has run out, both pointers stand
    // just past the compared part, where a difference must not matter.
    if (count == 0) {
        return 0;
    }
    return static_cast<signed char>(toLowerAscii(*left)) -
           static_cast<signed char>(toLowerAscii(*right));
}

std::uint32_t textLength(const char* text) noexcept {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

const char* findCharacter(const char* text, char character) noexcept {
    for (; *text != '\0'; ++text) {
        if (*text == character) {
            return text;
        }
    }
    // The loop never tests the NUL itself, so a search for it is answered here.
    return character == '\0' ? text : nullptr;
}

bool isWhiteSpace(char character) noexcept {
    switch (character) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

const char* skipWhiteSpace(const char* text) noexcept {
    while (isWhiteSpace(*text)) {
        ++text;
    }
    return text;
}

char toLowerAscii(char character) noexcept {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a')
                                                  : character;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
