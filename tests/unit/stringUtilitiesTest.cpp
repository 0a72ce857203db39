// SPDX-License-Identifier: MIT
#include "protons/cruntime/stringUtilities.h"
#include "tests/unit/simulatedTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace nQVDORVAX_1_3::nQVBRIX000;

namespace {

// The mark is non-zero and occurs in none of the expected texts below, so a byte that still holds
// it was not written.
constexpr char kUnused = '@';
constexpr std::uint64_t kMaxUnsigned = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMinSigned = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxSigned = std::numeric_limits<std::int64_t>::max();

// A buffer filled with a mark, to see that a routine writes its text, its
// NUL and nothing after them, and returns the NUL's position.
struct tTextBuffer {
    // The eight spare bytes lie beyond the size the formatters are promised, so a short overrun
    // lands in marked bytes that `checked` inspects. The longest signed text here, "-2#1" and 63
    // zeros, has 67 characters and needs 68 bytes with its NUL.
    char bytes[kSignedTextSize + 8];
    tTextBuffer() { std::memset(bytes, kUnused, sizeof bytes); }

    // The text, or a note of what went wrong with the end or the bytes after it.
    std::string checked(const char* end) const {
        const std::ptrdiff_t length = end - bytes;
        // The range is tested first, so `*end` is read only for a position inside the buffer. A
        // text must leave room for its NUL, so a length equal to kSignedTextSize already fails.
        if (length < 0 || length >= kSignedTextSize || *end != '\0') {
            return "<end not at a NUL inside the buffer>";
        }
        // The check above has found a NUL inside the buffer, which bounds this strlen. A NUL
        // written too early, as in "12\0" followed by "4", gives a shorter strlen than `length`
        // and is reported here.
        if (static_cast<std::size_t>(length) != std::strlen(bytes)) {
            return "<end is not the first NUL>";
        }
        // Starts one past the NUL and runs through the spare bytes, so the unused rest of the
        // promised size must keep its mark too.
        for (const char* after = end + 1; after < bytes + sizeof bytes; ++after) {
            if (*after != kUnused) {
                return "<written after the NUL>";
            }
        }
        // The notes returned above begin with "<", which no expected text does, so a comparison
        // with the expected text fails and prints the note.
        return std::string(bytes, end);
    }
};

} // namespace

TEST(FormatUnsigned, prefixesAndDigitsByBase) {
    struct tCase {
        std::uint64_t value;
        std::uint32_t base;
        std::string text;
    };
    // Base 10 has no prefix, base 16 has "0x", and the other bases here are written in decimal
    // before "#". 1000 in base 12 is 6*144 + 11*12 + 4, hence "12#6B4". Zero still gives one
    // digit.
    const tCase cases[] = {
        {0, 10, "0"},
        {0, 16, "0x0"},
        {0, 8, "8#0"},
        {255, 16, "0xFF"},
        {255, 10, "255"},
        {5, 2, "2#101"},
        {10, 16, "0xA"},
        {0x1234ABCDu, 16, "0x1234ABCD"}, // digit order
        {1000, 12, "12#6B4"},            // a two-digit base before "#"
        {35, 36, "36#Z"},
        {kMaxUnsigned, 16, "0x" + std::string(16, 'F')},
        {kMaxUnsigned, 10, "18446744073709551615"},
        {kMaxUnsigned, 2, "2#" + std::string(64, '1')}, // the longest text
    };
    for (const tCase& c : cases) {
        // A fresh buffer for each case restores the marks; otherwise the tail of a longer earlier
        // text could be taken for an overrun.
        tTextBuffer buffer;
        // The formatter is an argument of `checked`, so it has filled the buffer before `checked`
        // reads it.
        EXPECT_EQ(buffer.checked(formatUnsigned(buffer.bytes, c.value, c.base)), c.text)
            << c.value << " in base " << c.base;
    }
}

TEST(FormatSigned, signBeforePrefixAndMostNegativeExact) {
    struct tCase {
        std::int64_t value;
        std::uint32_t base;
        std::string text;
    };
    // The minus sign stands before the prefix: -31 is -(1*16 + 15), so "-0x1F". The magnitude of
    // kMinSigned is 2^63, one more than kMaxSigned, so it fits only an unsigned 64-bit value;
    // these rows fail if the digits come from a signed negation.
    const tCase cases[] = {
        {-1, 10, "-1"},
        {0, 16, "0x0"},
        {-31, 16, "-0x1F"},
        {-5, 2, "-2#101"},
        {31, 16, "0x1F"},
        {kMaxSigned, 10, "9223372036854775807"},
        {kMinSigned, 10, "-9223372036854775808"},
        {kMinSigned, 16, "-0x8000000000000000"},
        {kMinSigned, 2, "-2#1" + std::string(63, '0')},
    };
    for (const tCase& c : cases) {
        tTextBuffer buffer;
        EXPECT_EQ(buffer.checked(formatSigned(buffer.bytes, c.value, c.base)), c.text)
            << c.value << " in base " << c.base;
    }
}

TEST(FormatUnsignedFixedWidth, padsOrDropsHighDigitsWithoutPrefix) {
    struct tCase {
        std::uint64_t value;
        // Counts digits without the NUL. The result has exactly this many, whatever the value
        // needs.
        std::uint64_t width;
        std::uint32_t base;
        std::string text;
    };
    // High digits are the ones dropped: 0x12345 in four digits is "2345". Width 0 leaves just the
    // NUL at the start of the buffer. The sign-extended byte is 0xFFFFFFFFFFFFFF80, of which two
    // digits keep "80". A width above the 16 digits of a 64-bit value is filled with zeros.
    const tCase cases[] = {
        {0x1A, 8, 16, "0000001A"},
        {0x12345, 4, 16, "2345"},
        {0x12345, 0, 16, ""},
        {0xAB, 2, 16, "AB"},
        {0xAB, 1, 16, "B"},
        // A byte 0x80 sign-extended to 64 bits.
        {static_cast<std::uint64_t>(std::int64_t{-128}), 2, 16, "80"},
        {0, 3, 16, "000"},
        {7, 3, 10, "007"},
        {5, 4, 2, "0101"},
        {kMaxUnsigned, 20, 16, "0000" + std::string(16, 'F')},
    };
    for (const tCase& c : cases) {
        tTextBuffer buffer;
        EXPECT_EQ(buffer.checked(formatUnsignedFixedWidth(buffer.bytes, c.value, c.width, c.base)),
                  c.text)
            << c.value << " width " << c.width << " base " << c.base;
    }
}

TEST(ParseUnsigned, skipsSpaceAndPrefixReadsDigitsAndWraps) {
    struct tCase {
        // May be null, which parses as 0 just as an empty text does.
        const char* text;
        std::uint32_t base;
        std::uint32_t value;
    };
    // Reading stops at the first character that is not a digit of the base, and what was read so
    // far is the result: "12ab" in base 10 gives 12. The value is kept modulo 2^32, so 0x123456789
    // becomes 0x23456789. In "0x0x5" the second "x" ends the number after the digit 0. The literal
    // "\xA0" is split from "5" because a hexadecimal escape would otherwise take the 5 as a
    // further digit.
    const tCase cases[] = {
        {nullptr, 16, 0},
        {"", 16, 0},
        {"  0x1a2B", 16, 0x1A2B},
        {"1A2B&REV_02", 16, 0x1A2B},
        {"0X10", 10, 10}, // the prefix is skipped whatever the base
        {"0x10", 10, 10},
        {"FFFFFFFFF", 16, 0xFFFFFFFFu}, // nine digits: the top one is lost
        {"123456789", 16, 0x23456789u},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, 0}, // wraps
        {"4294967297", 10, 1},
        {" \t\n\v\f\r42", 10, 42},
        {"12ab", 10, 12},
        {"abcdefg", 16, 0xABCDEF},
        {"0x", 16, 0},
        {"0xg1", 16, 0},
        {"x10", 16, 0},   // only "0x" is a prefix
        {"0x0x5", 16, 0}, // and only once
        {"00ff", 16, 0xFF},
        {"\xA0"
         "5",
         10, 0}, // 0xA0 is not white space
        {"1 2", 10, 1},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(parseUnsigned(c.text, c.base), c.value)
            << (c.text ? c.text : "(none)") << " in base " << c.base;
    }
}

namespace {

// Runs `check` on every character, signed and unsigned halves alike.
template <typename tCheck>
void forEveryCharacter(tCheck check) {
    for (int code = 0; code < 256; ++code) {
        // Where char is signed, codes from 128 up arrive as negative characters. The code goes
        // along as an int so that expectations can be stated in the range 0 to 255.
        check(static_cast<char>(code), code);
    }
}

bool inText(const char* set, int code) {
    // strchr also finds the terminating NUL of `set`, so code 0 has to be ruled out first or it
    // would count as a member of every set.
    return code != 0 && std::strchr(set, code) != nullptr;
}

} // namespace

TEST(CharacterClasses, digitsOfBothBases) {
    forEveryCharacter([](char c, int code) {
        EXPECT_EQ(isDigitOfBase(c, 10), inText("0123456789", code)) << code;
        EXPECT_EQ(isDigitOfBase(c, 16), inText("0123456789abcdefABCDEF", code)) << code;
    });
}

TEST(CharacterClasses, whiteSpaceIsTheSixControlAndSpaceCharacters) {
    forEveryCharacter(
        [](char c, int code) { EXPECT_EQ(isWhiteSpace(c), inText(" \t\n\v\f\r", code)) << code; });
}

TEST(CharacterClasses, lowerCaseOnlyForAtoZ) {
    forEveryCharacter([](char c, int code) {
        // Capital letters lie 32 below their small ones: 'A' is 65 and 'a' is 97. The neighbours
        // '@' (64) and '[' (91) must come back unchanged.
        const int expected = (code >= 'A' && code <= 'Z') ? code + 32 : code;
        // Without the cast, a character such as 0xC4 would compare as -60 against an expected 196
        // where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(toLowerAscii(c)), expected) << code;
    });
}

TEST(CompareText, ordersBySignedCharactersThenLength) {
    struct tCase {
        const char* left;
        const char* right;
        int result;
    };
    // The result is exactly -1, 0 or 1, not a difference of characters. The last row ends at its
    // embedded NUL, so the "z" behind it plays no part.
    const tCase cases[] = {
        {"default", "default", 0},
        {"warn", "warning", -1},
        {"warning", "default", 1},
        {"", "", 0},
        {"a", "", 1},
        {"abc", "abd", -1},
        {"B", "a", -1},         // case counts
        {"\x80", "a", -1},      // 0x80 is -128 as a signed character
        {"a\xFF", "a\x01", -1}, // 0xFF is -1
        {"\x80", "", 1},        // the longer text is the larger, whatever its character
        {"ab\0z", "ab", 0},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(compareText(c.left, c.right), c.result) << c.left << " / " << c.right;
        // Swapping the texts must negate the result, so each row also tests the opposite order; 0
        // stays 0.
        EXPECT_EQ(compareText(c.right, c.left), -c.result) << c.right << " / " << c.left;
    }
}

TEST(CompareTextNoCase, zeroWhenCountExhaustedElseSignedDifference) {
    struct tCase {
        const char* left;
        const char* right;
        std::uint32_t count;
        int result;
    };
    // Unlike compareText, this returns the difference of the first unequal characters after
    // folding, so "Z" against "a" is 122 - 97 = 25. A text that ends first contributes its NUL:
    // "ab" against "abc" gives 0 - 'c' = -99. 0xC4 and 0xE4 are 32 apart like a letter pair, yet
    // stay different.
    const tCase cases[] = {
        {"0x", "0X", 2, 0},
        {"ABC", "abd", 2, 0},
        {"ABC", "abd", 3, 'c' - 'd'},
        {"abc", "abc", 10, 0}, // both end together
        {"ab", "abc", 5, -'c'},
        {"a", "b", 0, 0},
        {"", "", 1, 0},
        {"Z", "a", 1, 'z' - 'a'},
        {"[", "{", 1, '[' - '{'}, // only A to Z fold
        {"@", "`", 1, '@' - '`'},
        {"\x80", "a", 1, -128 - 'a'},
        {"\xC4", "\xE4", 1, -60 - (-28)},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(compareTextNoCase(c.left, c.right, c.count), c.result)
            << c.left << " / " << c.right << " count " << c.count;
    }
}

TEST(TextRoutines, lengthFindAndSkip) {
    EXPECT_EQ(textLength(nullptr), 0u);
    EXPECT_EQ(textLength(""), 0u);
    EXPECT_EQ(textLength("abc"), 3u);
    EXPECT_EQ(textLength("a\0bc"), 1u);

    const char slashes[] = "a/b/";
    // The first of the two slashes is found, not the last.
    EXPECT_EQ(findCharacter(slashes, '/'), slashes + 1);
    EXPECT_EQ(findCharacter(slashes, 'a'), slashes);
    // The terminating NUL counts as part of the text, so searching for it gives the end position
    // instead of null.
    EXPECT_EQ(findCharacter(slashes, '\0'), slashes + 4);
    const char plain[] = "ab";
    EXPECT_EQ(findCharacter(plain, '/'), nullptr);
    const char empty[] = "";
    EXPECT_EQ(findCharacter(empty, '\0'), empty);
    EXPECT_EQ(findCharacter(empty, 'a'), nullptr);
    const char high[] = "x\xE4";
    EXPECT_EQ(findCharacter(high, '\xE4'), high + 1);

    const char spaced[] = " \t\r\n\v\fx y";
    EXPECT_EQ(skipWhiteSpace(spaced), spaced + 6);
    const char blank[] = "   ";
    // A text of nothing but spaces yields the position of its NUL, never null.
    EXPECT_EQ(skipWhiteSpace(blank), blank + 3);
    EXPECT_EQ(skipWhiteSpace(plain), plain);
}

class StringUtilitiesDeath : public tDeathTest {};

TEST_F(StringUtilitiesDeath, digitsOnlyOfBasesTenAndSixteen) {
    const auto stops =
        failedCheck("protons/cruntime/stringUtilities.cpp", "base == 10 || base == 16");
    // Base 12 is valid for formatting, as the "12#6B4" row shows, but the digit test accepts just
    // 10 and 16. EXPECT_DEATH runs the call in a child process, so the test itself goes on.
    EXPECT_DEATH(isDigitOfBase('1', 12), stops);
    EXPECT_DEATH(isDigitOfBase('1', 8), stops);
    // The parser asks about its first character even in an empty text.
    EXPECT_DEATH(parseUnsigned("", 12), stops);
}

TEST_F(StringUtilitiesDeath, formattingNeedsABaseThatDivides) {
    const auto stops = failedCheck("protons/cruntime/stringUtilities.cpp", "base >= 2");
    char buffer[kSignedTextSize];
    // Dividing by 0 is undefined, and dividing by 1 never makes the value smaller, so neither base
    // can yield digits. The signed and fixed-width routines must stop at the same condition.
    EXPECT_DEATH(formatUnsigned(buffer, 5, 0), stops);
    EXPECT_DEATH(formatUnsigned(buffer, 5, 1), stops);
    EXPECT_DEATH(formatSigned(buffer, -5, 1), stops);
    EXPECT_DEATH(formatUnsignedFixedWidth(buffer, 5, 2, 0), stops);
}
