// SPDX-License-Identifier: MIT
// The runtime's wcstombs narrowing under Wine, against the "C" locale
// narrowing of the simulated machine.
#include "platform/platform.h"
#include "tests/simulatedPlatform/simulatedNarrowText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the platform's real narrowing and the simulated one over the same table of texts and
// limits. Each result must equal a handwritten expectation, and the two routines must also agree
// with each other, so a shared mistake is caught as well as a difference. The helper takes the
// routine as a parameter and gives both the same exactly sized input and guarded output buffer.
constexpr std::size_t kGuard = 8;

// The text narrowed by the given routine; the bytes after the NUL's last
// possible place must stay as they were.
template <class tNarrow>
std::string narrowed(tNarrow narrow, const std::u16string& units, std::size_t maxBytes) {
    // Exactly the units given: nothing after them to stop a conversion.
    const std::unique_ptr<char16_t[]> copy(new char16_t[units.size()]);
    // The heap copy has no terminator, so a routine that ignores the unit count would read beyond
    // the allocation.
    std::copy(units.begin(), units.end(), copy.get());
    // With maxBytes 4 this is 13 bytes: 4 for text, 1 for the NUL and 8 guard bytes.
    std::vector<char> text(maxBytes + 1 + kGuard, '#');
    narrow(copy.get(), units.size(), text.data(), maxBytes);
    EXPECT_EQ(std::string(text.end() - kGuard, text.end()), std::string(kGuard, '#'));
    // Reads up to the first NUL. The buffer was filled with '#', so the terminator has to come
    // from the routine itself.
    return std::string(text.data());
}

} // namespace

// The expectations in the next test hold for this locale; under another one, units above 0x7F
// could narrow differently.
TEST(RealNarrowText, processRunsInTheCLocale) {
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST(RealNarrowText, wcstombsAgreesWithTheSimulatedNarrowing) {
    struct tCase {
        const char* label;
        std::u16string units;
        std::size_t maxBytes;
        std::string expected;
    };
    std::u16string latin1;
    std::string latin1Bytes;
    for (char16_t unit = 0x01; unit <= 0xFF; ++unit) {
        latin1 += unit;
        // Going through unsigned char keeps the byte value for units above 0x7F, where char may be
        // signed: 0xE9 becomes '\xe9'.
        latin1Bytes += static_cast<char>(static_cast<unsigned char>(unit));
    }
    // Texts with embedded NULs pass an explicit length, since the constructor would otherwise stop
    // at the first one. The expectations show that an unconvertible unit keeps the prefix before
    // it: "Caf" stays, and so do 280 letters under a limit of 400. With limit 6, "ABCDEF" is
    // complete before the euro sign is reached.
    const tCase cases[] = {
        {"ASCII", std::u16string(u"Northwind Traders\0", 18), 255, "Northwind Traders"},
        {"NUL first", std::u16string(1, u'\0'), 255, ""},
        {"NUL in the middle", std::u16string(u"AB\0CD", 5), 255, "AB"},
        {"Latin-1, every unit", latin1, 255, latin1Bytes},
        {"255 units, no NUL", std::u16string(255, u'\u00e9'), 255, std::string(255, '\xe9')},
        {"unit above 0xFF in the middle", u"Caf\u20ac au lait", 255, "Caf"},
        {"unit above 0xFF first", u"\u4e2d\u6587", 255, ""},
        {"surrogate pair", u"A\U0001F600B", 255, "A"},
        {"limit cuts", u"ABCDEF", 4, "ABCD"},
        {"limit cuts before an unconvertible unit", u"ABCDEF\u20ac", 6, "ABCDEF"},
        {"more units than one call takes", std::u16string(300, u'y'), 255, std::string(255, 'y')},
        {"long text with an unconvertible unit", std::u16string(280, u'z') + u"\u20ac", 400,
         std::string(280, 'z')},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string real = narrowed(nPlatform::narrowText, c.units, c.maxBytes);
        EXPECT_EQ(real, c.expected);
        EXPECT_EQ(real, narrowed(nSimulation::narrowTextInCLocale, c.units, c.maxBytes));
    }
}
