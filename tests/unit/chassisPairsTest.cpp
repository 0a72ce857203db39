// SPDX-License-Identifier: MIT
// The pairs qvpxie finds present, the names it passes the library for them,
// and the pair it offers for one that is not present.
#include "qvpxie/chassisPairs.h"
#include "chassisFormat/unicodeText.h"
#include "qvpxie/libraryNames.h"
#include "tests/unit/attachedLibrary.h"

#include <string>

using nPairs::findPresentPairs;
using nPairs::tPresentPair;

namespace {

void addNamedModule(int index, const std::u16string& mfgName, const std::u16string& deviceName) {
    nSimulation::addDevice(moduleDevice(index));
    const std::string path = modulePath(index);
    nSimulation::setAnswer(
        path, 0x226000, nSimulation::answerAtOnce(identityBytes(static_cast<std::uint8_t>(index))));
    nSimulation::setAnswer(path, 0x226004, nSimulation::answerAtOnce(driverText(mfgName)));
    nSimulation::setAnswer(path, 0x226008, nSimulation::answerAtOnce(driverText(deviceName)));
}

class ChassisPairs : public tAttachedLibraryTest {};

} // namespace

// Makers whose names Latin-1 cannot hold stay apart, a name mixing é with Ω
// is one pair, names that differ in the case of A to Z are one; and the
// library counts each pair's modules under the names qvpxie passes.
TEST_F(ChassisPairs, areGroupedAsTheLibraryFilesThemAndCountedUnderTheirNames) {
    addNamedModule(0, u"\u6771\u4eac", u"X");
    addNamedModule(1, u"\u5927\u962a", u"X");
    addNamedModule(2, u"ACME", u"X-1");
    addNamedModule(3, u"acme", u"x-1");
    addNamedModule(4, u"\u03a9mega \u00e9", u"\u0394-2");
    addNamedModule(5, u"M\u00fcller", u"Caf\u00e9");

    const nPairs::tPresentPairs present = findPresentPairs();
    EXPECT_EQ(present.findStatus, kStatusSuccess);
    EXPECT_EQ(present.unnamedModules, 0u);
    struct tExpected {
        const char* manufacturer;
        const char* device;
        std::string libraryMfgName;
        unsigned count;
    };
    const tExpected expected[] = {
        {"\xe6\x9d\xb1\xe4\xba\xac", "X", "\xe6\x9d\xb1\xe4\xba\xac", 1},
        {"\xe5\xa4\xa7\xe9\x98\xaa", "X", "\xe5\xa4\xa7\xe9\x98\xaa", 1},
        {"ACME", "X-1", "ACME", 2},
        {"\xce\xa9mega \xc3\xa9", "\xce\x94-2", "\xce\xa9mega \xc3\xa9", 1},
        {"M\xc3\xbcller", "Caf\xc3\xa9", "M\xfcller", 1},
    };
    ASSERT_EQ(present.pairs.size(), std::size(expected));
    for (std::size_t i = 0; i < present.pairs.size(); ++i) {
        const tPresentPair& pair = present.pairs[i];
        SCOPED_TRACE(pair.manufacturer);
        EXPECT_EQ(pair.manufacturer, expected[i].manufacturer);
        EXPECT_EQ(pair.device, expected[i].device);
        EXPECT_EQ(pair.libraryMfgName, expected[i].libraryMfgName);
        unsigned count = 0;
        EXPECT_EQ(PXISA_PeripheralModule_GetCount(pair.libraryMfgName.c_str(),
                                                  pair.libraryDeviceName.c_str(), &count),
                  kStatusSuccess);
        EXPECT_EQ(count, expected[i].count);
        // The same names typed in UTF-8 reach the library as the same bytes.
        EXPECT_EQ(nNames::libraryNameOfUtf8(pair.manufacturer), pair.libraryMfgName);
    }
    capture.takePieces();
}

TEST_F(ChassisPairs, modulesWhoseNamesCannotBeReadAreCounted) {
    addNamedModule(0, u"ACME", u"X-1");
    addNamedModule(1, u"ACME", u"X-1");
    nSimulation::setAnswer(modulePath(1), 0x226008, nSimulation::answerFailing(1117));
    nSimulation::addDevice(moduleDevice(2)); // no driver behind it

    const nPairs::tPresentPairs present = findPresentPairs();
    EXPECT_EQ(present.unnamedModules, 2u);
    ASSERT_EQ(present.pairs.size(), 1u);
    EXPECT_EQ(present.pairs[0].manufacturer, "ACME");
    capture.takePieces();
}

TEST(ClosestPair, isTheFewestEditsAwayWithCaseFolded) {
    const std::vector<tPresentPair> pairs = {
        {"ACME", "X-1", "ACME", "X-1"},
        {"ACME", "SG-20", "ACME", "SG-20"},
        {"M\xc3\xbcller", "Caf\xc3\xa9", "M\xfcller", "Caf\xe9"},
        {"\xce\xa9mega", "\xce\x94-2", "\xce\xa9mega", "\xce\x94-2"},
    };
    struct tCase {
        const char* manufacturer;
        const char* device;
        std::size_t closest;
    };
    const tCase cases[] = {
        {"ACME", "X-2", 0},
        {"acme", "sg20", 1},
        {"M\xc3\x9cLLER", "CAF\xc3\x89", 2}, // case beyond A to Z
        {"\xcf\x89MEGA", "\xce\xb4-2", 3},   // Greek lower case
        {"Mueller", "Cafe", 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        EXPECT_EQ(nPairs::closestPair(pairs, c.manufacturer, c.device), &pairs[c.closest]);
    }
    EXPECT_EQ(nPairs::closestPair({}, "ACME", "X-1"), nullptr);
}

TEST(ClosestPair, tellsACaseDifferenceTheLibraryKeeps) {
    EXPECT_TRUE(nPairs::differOnlyBeyondAtoZInCase("m\xc3\xbcller", "M\xc3\x9cLLER"));
    EXPECT_TRUE(nPairs::differOnlyBeyondAtoZInCase("\xcf\x89", "\xce\xa9"));
    EXPECT_FALSE(nPairs::differOnlyBeyondAtoZInCase("acme", "ACME")); // one pair to the library
    EXPECT_FALSE(nPairs::differOnlyBeyondAtoZInCase("ACME", "ACNE"));
}

// Each edge of the case folding: a capital and its small letter are one
// name to the closest-pair search; the characters beside each range, and
// those the ranges leave out, fold to nothing else.
TEST(ClosestPair, foldsEachCapitalToItsSmallLetterAndNothingElse) {
    struct tCase {
        char16_t first;
        char16_t second;
        bool sameName;
    };
    const tCase cases[] = {
        {0xC0, 0xE0, true},    {0xD6, 0xF6, true},    {0xD8, 0xF8, true},   {0xDE, 0xFE, true},
        {0xBF, 0xDF, false},   {0xD7, 0xF7, false},   {0xDF, 0xFF, false},  {0x391, 0x3B1, true},
        {0x3A1, 0x3C1, true},  {0x3A3, 0x3C3, true},  {0x3AB, 0x3CB, true}, {0x390, 0x3B0, false},
        {0x3A2, 0x3C2, false}, {0x3AC, 0x3CC, false}, {0x400, 0x450, true}, {0x40F, 0x45F, true},
        {0x3FF, 0x44F, false}, {0x410, 0x430, true},  {0x42F, 0x44F, true}, {0x430, 0x450, false},
        {0x178, 0xFF, true},   {0x100, 0x101, true},  {0x12E, 0x12F, true}, {0x130, 0x131, false},
        {0x132, 0x133, true},  {0x136, 0x137, true},  {0x139, 0x13A, true}, {0x147, 0x148, true},
        {0x14A, 0x14B, true},  {0x176, 0x177, true},  {0x179, 0x17A, true}, {0x17D, 0x17E, true},
        {0x17F, 0x180, false},
    };
    for (const tCase& c : cases) {
        const std::string first = nChassis::toUtf8(std::u16string(1, c.first));
        const std::string second = nChassis::toUtf8(std::u16string(1, c.second));
        SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second));
        EXPECT_EQ(nPairs::differOnlyBeyondAtoZInCase(first, second), c.sameName);
        EXPECT_EQ(nPairs::differOnlyBeyondAtoZInCase(second, first), c.sameName);
    }
}

// A surrogate pair is one character to the edit distance, so that "x" is
// nearer than "ab"; lone or misplaced surrogates are a character each, and
// the first of two pairs as near wins.
TEST(ClosestPair, countsASurrogatePairAsOneCharacter) {
    const std::vector<tPresentPair> pairs = {{"ab", "", "ab", ""}, {"x", "", "x", ""}};
    struct tCase {
        const char* label;
        const char* manufacturer;
        std::size_t closest;
    };
    const tCase cases[] = {
        {"U+10000", "\xf0\x90\x80\x80", 1},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", 1},
        {"U+D7FF then a low surrogate", "\xed\x9f\xbf\xed\xb0\x80", 0},
        {"two low surrogates", "\xed\xb0\x80\xed\xb0\x80", 0},
        {"two high surrogates", "\xed\xa0\x80\xed\xaf\xbf", 0},
        {"a high surrogate then U+E000", "\xed\xa0\x80\xee\x80\x80", 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(nPairs::closestPair(pairs, c.manufacturer, ""), &pairs[c.closest]);
    }
    const std::vector<tPresentPair> tied = {{"ACME", "X-1", "ACME", "X-1"},
                                            {"ACME", "X-2", "ACME", "X-2"}};
    EXPECT_EQ(nPairs::closestPair(tied, "ACME", "X-3"), &tied[0]);
}

// The name asked for is nearer to itself than to any other character, with
// case folded: the first pair of each row would be as near, and so win, if
// A or Z were left unfolded or a surrogate pair decoded to another character.
TEST(ClosestPair, aNameIsNearestToItself) {
    struct tCase {
        const char* label;
        const char* other;
        const char* asked;
        const char* present;
    };
    const tCase cases[] = {
        {"A, the first capital", "B", "a", "A"},
        {"Z, the last capital", "Y", "z", "Z"},
        {"U+10000 and U+FC00", "\xef\xb0\x80", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"U+10400 and U+FC00", "\xef\xb0\x80", "\xf0\x90\x90\x80", "\xf0\x90\x90\x80"},
        {"U+100FF and U+FF01", "\xef\xbc\x81", "\xf0\x90\x83\xbf", "\xf0\x90\x83\xbf"},
        {"U+10000 and U+FFFF", "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"U+10200 and U+10400", "\xf0\x90\x90\x80", "\xf0\x90\x88\x80", "\xf0\x90\x88\x80"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<tPresentPair> pairs = {{c.other, "", c.other, ""},
                                                 {c.present, "", c.present, ""}};
        EXPECT_EQ(nPairs::closestPair(pairs, c.asked, ""), &pairs[1]);
    }
}

TEST(LibraryNames, utf8AndTheLibrarysBytesConvertBothWays) {
    struct tCase {
        std::string utf8;
        std::string library;
        const char* encoding;
    };
    const tCase cases[] = {
        {"ACME", "ACME", "ASCII"},
        {"", "", "ASCII"},
        {"M\xc3\xbcller", "M\xfcller", "Latin-1"},
        {"\xc3\xbf\xc2\x80", "\xff\x80", "Latin-1"},
        {"\xe6\x9d\xb1\xe4\xba\xac", "\xe6\x9d\xb1\xe4\xba\xac", "UTF-8"},
        {"\xce\xa9 \xc3\xa9", "\xce\xa9 \xc3\xa9", "UTF-8"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "UTF-8"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(nNames::libraryNameOfUtf8(c.utf8), c.library);
        EXPECT_EQ(nNames::utf8OfLibraryName(c.library), c.utf8);
        EXPECT_STREQ(nNames::libraryEncoding(c.library), c.encoding);
    }
    // Bytes that are not UTF-8 of a wide character are Latin-1.
    EXPECT_EQ(nNames::utf8OfLibraryName("\xc3\xa9"), "\xc3\x83\xc2\xa9");
    EXPECT_EQ(nNames::utf8OfLibraryName("\xe6\x9d"), "\xc3\xa6\xc2\x9d");
}
