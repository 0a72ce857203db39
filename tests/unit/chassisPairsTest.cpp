// SPDX-License-Identifier: MIT
// The pairs qvpxie finds present, the names it passes the library for them,
// and the pair it offers for one that is not present.
#include "tools/qvpxie/chassisPairs.h"
#include "tests/unit/attachedLibrary.h"
#include "tools/qvpxie/libraryNames.h"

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
