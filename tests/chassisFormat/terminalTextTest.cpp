// SPDX-License-Identifier: MIT
#include "chassisFormat/terminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct tCase {
    const char* what;
    std::string text;
    std::string shown;
};

TEST(TerminalText, controlsAndBrokenBytesBecomeVisibleEscapes) {
    const tCase cases[] = {
        {"plain ASCII, backslashes kept", "ROOT\\QVSIM\\0001 X-1", "ROOT\\QVSIM\\0001 X-1"},
        {"line feed, carriage return, tab", "AC\nME\r\tX", "AC\\nME\\r\\tX"},
        {"escape sequence", "Red\x1b[31mAlert", "Red\\x1b[31mAlert"},
        {"NUL inside, the other C0 ends and DEL", std::string("a\0b\x01\x1f\x7f", 6),
         "a\\x00b\\x01\\x1f\\x7f"},
        {"C1 controls as UTF-8",
         "x\xc2\x80y\xc2\x9b"
         "z\xc2\x9f",
         "x\\u0080y\\u009bz\\u009f"},
        {"the characters beside C1 stay", "\xc2\xa0\xc2\xa9\x7e", "\xc2\xa0\xc2\xa9~"},
        {"Greek, CJK, emoji", "\xce\xa9mega \xe6\x9d\xb1 \xf0\x9f\x98\x80",
         "\xce\xa9mega \xe6\x9d\xb1 \xf0\x9f\x98\x80"},
        {"Latin-1 bytes are not UTF-8", "M\xfcller \xff", "M\\xfcller \\xff"},
        {"a lead byte cut short at the end", "ab\xe6\x9d", "ab\\xe6\\x9d"},
        {"a lead byte before ASCII",
         "\xc3"
         "A",
         "\\xc3A"},
        {"an overlong NUL and an overlong slash", "\xc0\x80\xe0\x80\xaf",
         "\\xc0\\x80\\xe0\\x80\\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"U+10FFFF itself", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"empty", "", ""},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(nTerminalText::escaped(c.text), c.shown) << c.what;
    }
}

TEST(TerminalText, theResultHoldsNoControlByteAtAll) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
        every += "\xc2";
        every += static_cast<char>(byte);
    }
    for (const char c : nTerminalText::escaped(every)) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << static_cast<int>(byte);
    }
    // No C1 control remains as UTF-8 either.
    EXPECT_EQ(nTerminalText::escaped(every).find("\xc2\x85"), std::string::npos);
}

} // namespace
