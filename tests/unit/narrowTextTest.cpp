// SPDX-License-Identifier: MIT
// Narrowing of driver texts on the simulated machine: the "C" locale.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

TEST(NarrowText, convertsUpToTheFirstNulTheLimitOrAnUnconvertibleUnit) {
    struct tCase {
        const char* label;
        std::u16string units; // all of them are handed over
        std::size_t maxBytes;
        std::string expected;
    };
    const tCase cases[] = {
        {"NUL first", std::u16string(1, u'\0'), 255, ""},
        {"no units", u"", 255, ""},
        {"one unit", std::u16string(u"A\0", 2), 255, "A"},
        {"NUL in the middle", std::u16string(u"AB\0CD", 5), 255, "AB"},
        {"units end without NUL", u"ACME", 255, "ACME"},
        {"Latin-1", std::u16string(u"\u00e9\u00ff\u0080\u0001\0", 5), 255, "\xe9\xff\x80\x01"},
        {"unit above 0xFF", u"Caf\u20ac!", 255, "Caf"},
        {"0x0100 first", u"\u0100AB", 255, ""},
        {"limit cuts", u"ABCDEF", 4, "ABCD"},
        {"limit zero", u"ABCDEF", 0, ""},
        {"255 units, no NUL", std::u16string(255, u'x'), 255, std::string(255, 'x')},
        {"more units than bytes", std::u16string(300, u'y'), 255, std::string(255, 'y')},
    };
    constexpr std::size_t kGuard = 8;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Exactly the units given, so a read past them is caught.
        const std::unique_ptr<char16_t[]> units(new char16_t[c.units.size()]);
        std::copy(c.units.begin(), c.units.end(), units.get());
        std::vector<char> text(c.maxBytes + 1 + kGuard, '#');
        nPlatform::narrowText(units.get(), c.units.size(), text.data(), c.maxBytes);
        EXPECT_EQ(std::string(text.data()), c.expected);
        // Nothing is written past the NUL's last possible place.
        EXPECT_EQ(std::string(text.end() - kGuard, text.end()), std::string(kGuard, '#'));
    }
}
