// SPDX-License-Identifier: MIT
// The narrow form of driver texts: Latin-1 when every character fits,
// UTF-8 otherwise, cut within the limit at a character boundary.
#include "protons/cruntime/narrowDriverText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Number of marker bytes kept behind the output buffer to reveal a write past its end.
constexpr std::size_t kGuard = 8;

// The narrow text of exactly these units (a read past them is caught by
// the sanitizers); nothing may be written after the NUL's last place.
std::string narrowed(const std::u16string& units, std::size_t maxBytes = 255) {
    const std::unique_ptr<char16_t[]> copy(new char16_t[units.size() + 1]);
    std::copy(units.begin(), units.end(), copy.get());
    // For a limit of 255 this is 264 bytes: 255 of text, one for the NUL and 8 markers at indexes
    // 256 to 263.
    std::vector<char> text(maxBytes + 1 + kGuard, '#');
    const std::size_t length = narrowDriverText(copy.get(), units.size(), text.data(), maxBytes);
    EXPECT_EQ(std::string(text.end() - kGuard, text.end()), std::string(kGuard, '#'));
    // The returned length leaves out the NUL. It can equal the distance to the first NUL because
    // conversion ends at a NUL unit, so none lands inside the text.
    EXPECT_EQ(length, std::string(text.data()).size());
    return std::string(text.data());
}

// Repeats a whole piece, which the string constructor cannot do for a character of several bytes.
// Zero times gives an empty text.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The same for UTF-16, where a character beyond U+FFFF is a piece of two units.
std::u16string repeated(const std::u16string& piece, std::size_t times) {
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

} // namespace

TEST(NarrowDriverText, latin1TextsKeepOneBytePerUnit) {
    std::u16string every;
    std::string everyByte;
    // Starts at 1 because a zero unit would end the text. The 255 units fill the default limit
    // exactly.
    for (char16_t unit = 0x01; unit <= 0xFF; ++unit) {
        every += unit;
        // Goes through unsigned char to get the byte value; as a plain char, values above 0x7F may
        // be negative.
        everyByte += static_cast<char>(static_cast<unsigned char>(unit));
    }
    struct tCase {
        const char* label;
        std::u16string units;
        // Limit on the text's bytes, with the NUL not counted.
        std::size_t maxBytes;
        std::string expected;
    };
    // Texts with a NUL inside are built with an explicit count, as the literal alone would end at
    // the NUL. In the last case the count of 6 covers "Café", the NUL and the Omega behind it.
    const tCase cases[] = {
        {"no units", u"", 255, ""},
        {"NUL first", std::u16string(1, u'\0'), 255, ""},
        {"NUL in the middle", std::u16string(u"AB\0CD", 5), 255, "AB"},
        {"units end without NUL", u"ACME", 255, "ACME"},
        {"every unit from 0x01 to 0xFF", every, 255, everyByte},
        {"M\u00fcller", u"M\u00fcller", 255, "M\xfcller"},
        {"255 units, no NUL", std::u16string(255, u'\u00e9'), 255, std::string(255, '\xe9')},
        {"more units than bytes", std::u16string(300, u'y'), 255, std::string(255, 'y')},
        {"limit cuts", u"ABCDEF", 4, "ABCD"},
        {"limit zero", u"ABCDEF", 0, ""},
        // A character above U+00FF after the NUL does not count.
        {"wide unit after the NUL", std::u16string(u"Caf\u00e9\0\u03a9", 6), 255, "Caf\xe9"},
    };
    for (const tCase& c : cases) {
        // Adds the case's label to a failure message, as all cases share one expectation.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(narrowed(c.units, c.maxBytes), c.expected);
    }
}

TEST(NarrowDriverText, anyCharacterAboveU00FFMakesTheWholeTextUtf8) {
    struct tCase {
        const char* label;
        std::u16string units;
        std::string expected;
    };
    // The form is chosen for the whole text: next to an Omega, é becomes the two bytes C3 A9 and
    // not the single E9. A surrogate without its partner becomes U+FFFD, bytes EF BF BD; of two
    // high surrogates before a low one, the first is replaced and the second pairs. Some literals
    // are split before "B" because B is a hex digit and would be read as part of the escape.
    const tCase cases[] = {
        {"two CJK makers stay apart (1)", u"\u6771\u4eac", "\xe6\x9d\xb1\xe4\xba\xac"},
        {"two CJK makers stay apart (2)", u"\u5927\u962a", "\xe5\xa4\xa7\xe9\x98\xaa"},
        {"\u00e9 with \u03a9: both UTF-8", u"\u03a9mega \u00e9", "\xce\xa9mega \xc3\xa9"},
        {"U+0100, the first unit Latin-1 lacks", u"\u0100", "\xc4\x80"},
        {"euro sign", u"Caf\u20ac", "Caf\xe2\x82\xac"},
        {"surrogate pair", u"A\U0001F600B",
         "A\xf0\x9f\x98\x80"
         "B"},
        {"lone high surrogate",
         u"A\xd83d"
         u"B",
         "A\xef\xbf\xbd"
         "B"},
        {"lone low surrogate", u"\xde00", "\xef\xbf\xbd"},
        {"two high surrogates", u"\xd83d\xd83d\xde00", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {"high surrogate last", u"\u00e9\xd83d", "\xc3\xa9\xef\xbf\xbd"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(narrowed(c.units), c.expected);
    }
    // Names that merged into one empty name before now differ.
    EXPECT_NE(narrowed(u"\u6771\u4eac"), narrowed(u"\u5927\u962a"));
    // Holds an Omega that Latin-1 lacks, and must still not come out empty.
    EXPECT_NE(narrowed(u"\u03a9mega"), "");
}

// Each character at an edge of UTF-8's lengths and of the surrogate ranges,
// after an Omega that makes the text UTF-8.
TEST(NarrowDriverText, charactersAtTheEdgesOfEachUtf8Length) {
    struct tCase {
        const char* label;
        std::u16string units;
        std::string bytes;
    };
    // A pair gives 0x10000 plus ten bits from each half. D800 DFFF is thus 0x10000 + 0x3FF =
    // U+103FF, and DBFF DC00 is 0x10000 + 0xFFC00 = U+10FC00.
    const tCase cases[] = {
        {"U+007F, the last of one byte", u"\u007f", "\x7f"},
        {"U+0080, the first of two", u"\u0080", "\xc2\x80"},
        {"U+07FF, the last of two", u"\u07ff", "\xdf\xbf"},
        {"U+0800, the first of three", u"\u0800", "\xe0\xa0\x80"},
        {"U+D7FF, just below the surrogates", u"\ud7ff", "\xed\x9f\xbf"},
        {"U+E000, just above them", u"\ue000", "\xee\x80\x80"},
        {"U+FFFF, the last of three", u"\uffff", "\xef\xbf\xbf"},
        {"U+10000, the first pair", u"\xd800\xdc00", "\xf0\x90\x80\x80"},
        {"U+10FFFF, the last pair", u"\xdbff\xdfff", "\xf4\x8f\xbf\xbf"},
        {"U+103FF and U+10FC00: each surrogate range's ends", u"\xd800\xdfff\xdbff\xdc00",
         "\xf0\x90\x8f\xbf\xf4\x8f\xb0\x80"},
        {"a lone first high surrogate", u"\xd800", "\xef\xbf\xbd"},
        {"a lone last high surrogate", u"\xdbffx", "\xef\xbf\xbdx"},
        {"a lone first low surrogate", u"\xdc00", "\xef\xbf\xbd"},
        {"a lone last low surrogate", u"\xdfff", "\xef\xbf\xbd"},
        // Units beside a range's ends never pair.
        {"U+D7FF before a low surrogate", u"\xd7ff\xdc00", "\xed\x9f\xbf\xef\xbf\xbd"},
        {"the last high surrogate twice", u"\xdbff\xdbff", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"the first low surrogate twice", u"\xdc00\xdc00", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"a high surrogate before U+E000", u"\xdbff\xe000", "\xef\xbf\xbd\xee\x80\x80"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Without the Omega, U+0080 would fit Latin-1 and come out as the one byte 80 instead of
        // C2 80. The Omega itself adds CE A9 in front.
        EXPECT_EQ(narrowed(u"\u03a9" + c.units), "\xce\xa9" + c.bytes);
    }
}

TEST(NarrowDriverText, utf8IsCutBeforeTheFirstCharacterThatDoesNotFitWhole) {
    struct tCase {
        const char* label;
        std::u16string units;
        std::size_t maxBytes;
        std::string expected;
    };
    const std::string cjk = "\xe4\xb8\xad";          // U+4E2D
    const std::string smile = "\xf0\x9f\x98\x80";    // U+1F600
    const std::u16string smileUnits = u"\U0001F600"; // two units
    // Three-byte characters fill the limit exactly at 85 x 3 = 255. With an "A" in front, 1 + 84 x
    // 3 = 253, and the two bytes left stay unused. Of 64 four-byte characters, 256 bytes in all,
    // 63 fit and take 252. After 254 letters one byte is left, too few for the last character.
    const tCase cases[] = {
        {"85 three-byte characters fill 255 bytes", std::u16string(85, u'\u4e2d'), 255,
         repeated(cjk, 85)},
        {"the 86th does not fit", std::u16string(86, u'\u4e2d'), 255, repeated(cjk, 85)},
        {"one byte short of a whole character", u"A" + std::u16string(85, u'\u4e2d'), 255,
         "A" + repeated(cjk, 84)},
        {"a surrogate pair is never split", repeated(smileUnits, 64), 255, repeated(smile, 63)},
        {"255 units, no NUL", std::u16string(254, u'a') + u"\u4e2d", 255, std::string(254, 'a')},
        {"limit below the first character", u"\u4e2d", 2, ""},
        {"limit zero", u"\u4e2d", 0, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(narrowed(c.units, c.maxBytes), c.expected);
    }
}

// A high surrogate that is the last unit given is not paired with what lies
// beyond the units.
TEST(NarrowDriverText, readsNoUnitBeyondTheCount) {
    // The low surrogate that would complete the pair is really there, but lies outside the count
    // of 2 passed below.
    const char16_t units[] = {u'\u03a9', 0xD83D, 0xDE00};
    char text[16];
    // Passes 15 for the 16-byte buffer, keeping one place for the NUL.
    narrowDriverText(units, 2, text, sizeof text - 1);
    // Reading the third unit would have given F0 9F 98 80 in place of the replacement character.
    EXPECT_STREQ(text, "\xce\xa9\xef\xbf\xbd");
}
