// SPDX-License-Identifier: MIT
#include "qvdorvaxu.h"

#include "quarks/tStatus.h"
#include "source/libraryLifetime.h"
#include "source/tDeviceInfo.h"
#include "tests/host/propertyAnswers.h"
#include "tests/unit/deviceRecords.h"
#include "tests/unit/simulatedTest.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using nQVDORVAX_1_3::getDeviceList;
using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kMaxDescriptiveNameLength;
using nQVDORVAX_1_3::kMaxNameLength;
using nQVDORVAX_1_3::kMaxResourceNameLength;
using nQVDORVAX_1_3::kNameTextUnits;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::toDecimalString;
using nQVDORVAX_1_3::toHexString;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

using tIdentityBytes = std::array<std::uint8_t, 24>;

// Fields lie low byte first. Bytes 0 to 3 give bus 18, device 13, function 2 and attribute102 33,
// and bytes 6 and 7 give attribute0 and attribute101. From byte 8 come four 16-bit words, so 0x34
// 0x12 reads as 0x1234, and from byte 16 a 64-bit number, here 0x12a3b4c.
const tIdentityBytes kWorkedExample = {0x12, 0x0d, 0x02, 0x21, 0x00, 0x00, 0x07, 0x03,
                                       0x34, 0x12, 0xab, 0x00, 0x00, 0x0f, 0xff, 0xff,
                                       0x4c, 0x3b, 0x2a, 0x01, 0x00, 0x00, 0x00, 0x00};

// A record holding the identity bytes exactly as a driver returns them.
tDeviceInfo recordOf(const tIdentityBytes& bytes) {
    tDeviceInfo record;
    // The copy below writes the size of the byte array, not that of the record. If the two sizes
    // differed, it would run past the identity or leave its tail unset.
    static_assert(sizeof record.identity == sizeof(tIdentityBytes), "identity record size");
    std::memcpy(&record.identity, bytes.data(), bytes.size());
    return record;
}

// Both builders read the identity already in the record and write their result into that same
// record, so the identity must be set before this call. The status is new, because a builder that
// is handed an error does nothing.
void buildNames(tDeviceInfo& record) {
    tStatus status;
    record.buildDescriptiveName(status);
    record.buildResourceName(status);
    EXPECT_TRUE(status.isSuccess());
}

// The driver's two name buffers, each a block of exactly kNameTextUnits
// units of its own, so that reading past one is caught by the sanitizer.
class tDriverTexts {
public:
    // Each buffer is allocated as an array of one element, that element being the whole name
    // array. This way mfg[0] has the exact array type that fill and the accessors need.
    tDriverTexts(const std::u16string& mfgUnits, const std::u16string& deviceUnits)
        : mfg(std::make_unique<char16_t[][kNameTextUnits]>(1)),
          device(std::make_unique<char16_t[][kNameTextUnits]>(1)) {
        fill(mfg[0], mfgUnits);
        fill(device[0], deviceUnits);
    }
    // Returning a reference to the array keeps its length in the type, where a pointer would lose
    // it. The reference is valid only while this object lives.
    const char16_t (&wMfgName() const)[kNameTextUnits] { return mfg[0]; }
    const char16_t (&wDeviceName() const)[kNameTextUnits] { return device[0]; }

private:
    // The units given, then filler that a conversion must never reach: a
    // text shorter than the buffer ends with a NUL unit of its own.
    static void fill(char16_t (&buffer)[kNameTextUnits], const std::u16string& units) {
        // The buffer is always written to its end, and units beyond its length are dropped. The
        // four units of u"X-1\0" give X, -, 1, NUL and then Z up to the end, so a conversion that
        // misses the NUL shows up as trailing Z characters.
        for (std::size_t i = 0; i < kNameTextUnits; ++i) {
            buffer[i] = i < units.size() ? units[i] : u'Z';
        }
    }
    std::unique_ptr<char16_t[][kNameTextUnits]> mfg;
    std::unique_ptr<char16_t[][kNameTextUnits]> device;
};

std::u16string repeated(std::size_t count, char16_t unit) {
    // The parentheses matter: with braces, the initializer-list constructor would be preferred and
    // would try to take the count as a character.
    return std::u16string(count, unit);
}

} // namespace

TEST(DeviceInfoNamePair, driverTextsAreNarrowedToAtMost255Bytes) {
    struct tCase {
        const char* label;
        std::u16string wMfgName;
        std::u16string wDeviceName;
        std::string mfgName;
        std::string deviceName;
    };
    // The explicit lengths keep the NUL units in the strings, since a literal passed alone would
    // end at its first NUL. U+00E9 fits Latin-1 and becomes the single byte 0xe9, while the text
    // with U+20AC comes out as UTF-8, three bytes for that unit.
    const tCase cases[] = {
        {"plain", std::u16string(u"ACME\0", 5), std::u16string(u"X-1\0", 4), "ACME", "X-1"},
        {"shortest", std::u16string(1, u'\0'), std::u16string(1, u'\0'), "", ""},
        {"full buffers, no NUL", repeated(255, u'M'), repeated(255, u'\u00e9'),
         std::string(255, 'M'), std::string(255, '\xe9')},
        {"NUL in the middle", std::u16string(u"AC\0ME", 5), std::u16string(u"X\0-1", 4), "AC", "X"},
        {"a unit Latin-1 lacks: UTF-8", std::u16string(u"Caf\u20ac\0", 5),
         std::u16string(u"\u4e2d\0", 2), "Caf\xe2\x82\xac", "\xe4\xb8\xad"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        const tDriverTexts texts(c.wMfgName, c.wDeviceName);
        tDeviceInfo record;
        // Names are put in first so that the call under test has something to replace. Without
        // them, the case with two empty texts would pass even if the call did nothing.
        record.setNamePair("old", "names");
        record.setNamePair(texts.wMfgName(), texts.wDeviceName());
        EXPECT_EQ(record.mfgName.c_str(), c.mfgName);
        EXPECT_EQ(record.deviceName.c_str(), c.deviceName);
        // The comparisons through c_str stop at the first NUL, so the stored length is checked
        // separately.
        EXPECT_EQ(record.mfgName.size(), c.mfgName.size());
        EXPECT_EQ(record.deviceName.size(), c.deviceName.size());
    }
}

// Texts handed over as bytes are cut to the longest a name can be.
TEST(DeviceInfoNamePair, longerTextsAreCutTo255Bytes) {
    tDeviceInfo record;
    const std::string longest(kMaxNameLength, 'm');
    // The first text is three bytes too long and must lose exactly "cut". The second has exactly
    // the greatest length and must stay whole, which pins the limit from both sides.
    record.setNamePair((longest + "cut").c_str(), longest.c_str());
    EXPECT_EQ(record.mfgName.c_str(), longest);
    EXPECT_EQ(record.mfgName.size(), kMaxNameLength);
    EXPECT_EQ(record.deviceName.c_str(), longest);
    // Shorter texts after the longest ones show that nothing of the old names remains.
    record.setNamePair("", "X");
    EXPECT_TRUE(record.mfgName.empty());
    EXPECT_STREQ(record.deviceName.c_str(), "X");
}

// ---- Number texts

TEST(NumberTexts, hexadecimalIsLowerCaseWithoutPrefixOrLeadingZeros) {
    // Zero must still give one digit, and only leading zeros are dropped: 0x0f00 becomes "f00" and
    // keeps its last two.
    const std::pair<std::uint16_t, const char*> words[] = {
        {0x0000, "0"},   {0x0001, "1"},    {0x000f, "f"},    {0x00ab, "ab"},
        {0x0f00, "f00"}, {0x1000, "1000"}, {0x1234, "1234"}, {0xffff, "ffff"}};
    for (const auto& c : words) {
        EXPECT_STREQ(toHexString(c.first).c_str(), c.second);
    }
    EXPECT_STREQ(toHexString(std::uint8_t{0xa0}).c_str(), "a0");
    EXPECT_STREQ(toHexString(std::uint32_t{0xffffffffu}).c_str(), "ffffffff");
    EXPECT_STREQ(toHexString(std::uint32_t{0x80000000u}).c_str(), "80000000");
    // Signed values are zero-extended: their bits, never a minus sign.
    EXPECT_STREQ(toHexString(std::int8_t{-1}).c_str(), "ff");
    // The width of the argument's own type decides the digits. Widening -2 with its sign to 64
    // bits would give sixteen digits instead of "fffe".
    EXPECT_STREQ(toHexString(std::int16_t{-2}).c_str(), "fffe");
    EXPECT_STREQ(toHexString(std::int32_t{-1}).c_str(), "ffffffff");
    EXPECT_EQ(toHexString(std::int32_t{-1}).size(), 8u);
}

TEST(NumberTexts, decimalHasNoSignOrLeadingZeros) {
    // The values sit on both sides of each change in the number of digits, 9 to 10 and 99 to 100,
    // and at the top of the range. A byte must also come out as a number, not as a character.
    const std::pair<std::uint8_t, const char*> bytes[] = {{0, "0"},   {9, "9"},     {10, "10"},
                                                          {99, "99"}, {100, "100"}, {255, "255"}};
    for (const auto& c : bytes) {
        EXPECT_STREQ(toDecimalString(c.first).c_str(), c.second);
    }
    EXPECT_STREQ(toDecimalString(std::uint16_t{65535}).c_str(), "65535");
    EXPECT_STREQ(toDecimalString(std::uint32_t{4294967295u}).c_str(), "4294967295");
    // As with hexadecimal, the bits are read as unsigned at their own width, so -1 in eight bits
    // is 255 and in 32 bits 4294967295.
    EXPECT_STREQ(toDecimalString(std::int8_t{-1}).c_str(), "255");
    EXPECT_STREQ(toDecimalString(std::int32_t{-1}).c_str(), "4294967295");
    EXPECT_EQ(toDecimalString(std::int32_t{-1}).size(), 10u);
}

// The digit writers behind the names: the digits, their NUL, nothing after.
TEST(NumberTexts, digitWritersEndTheDigitsWithANul) {
    struct tCase {
        std::uint64_t value;
        bool hex;
        std::string text;
    };
    const tCase cases[] = {
        {0, true, "0"},
        {0xffffffffffffffffu, true, "ffffffffffffffff"},
        {0, false, "0"},
        {4294967295u, false, "4294967295"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The longest text here is 16 hexadecimal digits, which with its NUL and the one filler
        // byte inspected after it takes 18 of the 24 bytes.
        char text[24];
        std::memset(text, '#', sizeof text);
        const std::size_t count = c.hex ? nQVDORVAX_1_3::nIdentityText::writeHex(c.value, text)
                                        : nQVDORVAX_1_3::nIdentityText::writeDecimal(
                                              static_cast<std::uint32_t>(c.value), text);
        EXPECT_EQ(count, c.text.size());
        // Two bytes more than the digits are compared: the NUL and one untouched '#'. For the
        // value 0 these are '0', NUL, '#'. The expected text is extended one character at a time,
        // which keeps the NUL inside it.
        EXPECT_EQ(std::string(text, c.text.size() + 2), c.text + '\0' + '#');
    }
}

// ---- Descriptive name and resource name

TEST(IdentityStrings, workedExampleByteForByte) {
    // The fields are checked before any name is built, so a wrong offset or byte order fails at
    // the field concerned and not just as a wrong name.
    tDeviceInfo record = recordOf(kWorkedExample);
    EXPECT_EQ(record.identity.bus, 18u);
    EXPECT_EQ(record.identity.device, 13u);
    EXPECT_EQ(record.identity.function, 2u);
    EXPECT_EQ(record.identity.attribute102, 33u);
    EXPECT_EQ(record.identity.attribute0, 7u);
    EXPECT_EQ(record.identity.attribute101, 3u);
    EXPECT_EQ(record.identity.idWords[0], 0x1234u);
    EXPECT_EQ(record.identity.idWords[1], 0x00abu);
    EXPECT_EQ(record.identity.idWords[2], 0x0f00u);
    EXPECT_EQ(record.identity.idWords[3], 0xffffu);
    EXPECT_EQ(record.identity.idNumber, 0x12a3b4cu);
    buildNames(record);
    EXPECT_STREQ(record.descriptiveName.c_str(), "1234 ab f00 ffff #12a3b4c");
    // The words take 4, 2, 3 and 4 characters, the spaces 4, and the '#' with its seven digits 8,
    // which makes 25.
    EXPECT_EQ(record.descriptiveName.size(), 25u);
    EXPECT_STREQ(record.resourceName.c_str(), "PXI0::18-13.2::INSTR");
}

TEST(IdentityStrings, formedFromTheIdentityRecord) {
    struct tCase {
        const char* label;
        tIdentityBytes bytes;
        const char* descriptiveName;
        const char* resourceName;
    };
    // With every bit set, each part has as many digits as it can have, so both names reach their
    // greatest length.
    tIdentityBytes allSet;
    allSet.fill(0xff);
    // The identity bytes are written out low byte first: 0x00, 0x01 as the fourth word reads
    // 0x0100 and prints "100", and a last byte of 0x80 sets the top bit of the 64-bit number. The
    // last case sets only bytes 3 to 7 besides the number, and neither name shows them.
    const tCase cases[] = {
        {"all zero", tIdentityBytes{}, "0 0 0 0 #0", "PXI0::0-0.0::INSTR"},
        {"longest", allSet, "ffff ffff ffff ffff #ffffffffffffffff", "PXI0::255-255.255::INSTR"},
        {"leading zeros, top bit of the number",
         {9,    10,   100,  0,    0, 0, 0, 0, 0xab, 0x00, 0x00, 0x00,
          0x0f, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0,    0,    0,    0x80},
         "ab 0 f 100 #8000000000000000",
         "PXI0::9-10.100::INSTR"},
        {"number above 32 bits",
         {1, 2, 3, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0},
         "1 2 3 4 #100000000",
         "PXI0::1-2.3::INSTR"},
        {"fields not in the names are ignored",
         {0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "0 0 0 0 #1",
         "PXI0::0-0.0::INSTR"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        tDeviceInfo record = recordOf(c.bytes);
        buildNames(record);
        EXPECT_STREQ(record.descriptiveName.c_str(), c.descriptiveName);
        EXPECT_STREQ(record.resourceName.c_str(), c.resourceName);
        EXPECT_EQ(record.descriptiveName.size(), std::strlen(c.descriptiveName));
        EXPECT_EQ(record.resourceName.size(), std::strlen(c.resourceName));
    }
    // This relies on the "longest" case staying second in the table. Its names are 37 and 24
    // characters long, and the constants that callers size their buffers by must match them
    // exactly.
    EXPECT_EQ(std::string(cases[1].descriptiveName).size(), kMaxDescriptiveNameLength);
    EXPECT_EQ(std::string(cases[1].resourceName).size(), kMaxResourceNameLength);
}

TEST(IdentityStrings, buildingAgainReplacesTheNames) {
    tDeviceInfo record = recordOf(kWorkedExample);
    buildNames(record);
    // The zeroed identity gives shorter names than the first build, so characters left over from
    // the longer ones would be seen.
    record.identity = {};
    buildNames(record);
    EXPECT_STREQ(record.descriptiveName.c_str(), "0 0 0 0 #0");
    EXPECT_STREQ(record.resourceName.c_str(), "PXI0::0-0.0::INSTR");
}

TEST(IdentityStrings, statusHoldingAnErrorLeavesTheNamesAlone) {
    tStatus failed;
    failed.setCode(kStatusHardwareFault, "qvdorvaxu", "earlier.cpp", 12);
    tDeviceInfo fresh = recordOf(kWorkedExample);
    fresh.buildDescriptiveName(failed);
    fresh.buildResourceName(failed);
    EXPECT_TRUE(fresh.descriptiveName.empty());
    EXPECT_TRUE(fresh.resourceName.empty());

    tDeviceInfo built = recordOf(kWorkedExample);
    buildNames(built);
    // The identity is changed after the names were built, so a builder that ran in spite of the
    // error would show itself by writing "0 0 0 0 #0".
    built.identity = {};
    built.buildDescriptiveName(failed);
    built.buildResourceName(failed);
    EXPECT_STREQ(built.descriptiveName.c_str(), "1234 ab f00 ffff #12a3b4c");
    EXPECT_STREQ(built.resourceName.c_str(), "PXI0::18-13.2::INSTR");

    // The builders must not touch the error either: its code, file and line still name the place
    // where it was first set.
    EXPECT_EQ(failed.getCode(), kStatusHardwareFault);
    EXPECT_STREQ(failed.getFileName(), "earlier.cpp");
    EXPECT_EQ(failed.getLineNumber(), 12u);
}

TEST(IdentityStrings, warningDoesNotStopTheNames) {
    tStatus warned;
    // The code set here counts as a warning, so both builders do their work and leave it in the
    // status afterwards.
    warned.setCode(kStatusIOPending, "qvdorvaxu", "earlier.cpp", 3);
    tDeviceInfo record = recordOf(kWorkedExample);
    record.buildDescriptiveName(warned);
    record.buildResourceName(warned);
    EXPECT_STREQ(record.descriptiveName.c_str(), "1234 ab f00 ffff #12a3b4c");
    EXPECT_STREQ(record.resourceName.c_str(), "PXI0::18-13.2::INSTR");
    EXPECT_EQ(warned.getCode(), kStatusIOPending);
}

// ---- The names as the host receives them

class IdentityThroughExports : public tSimulatedTest {
protected:
    // The attach must follow the base set-up and come before the test body, which uses the
    // library's own device list. TearDown pairs it with the detach.
    void SetUp() override {
        tSimulatedTest::SetUp();
        ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    }
    void TearDown() override { EXPECT_TRUE(handleLoaderCall(kProcessDetach)); }
};

TEST_F(IdentityThroughExports, hostGetsTheNamesAndPropertiesOfTheWorkedExample) {
    const tDriverTexts texts(std::u16string(u"ACME\0", 5), std::u16string(u"X-1\0", 4));
    tDeviceInfo record = recordOf(kWorkedExample);
    record.setNamePair(texts.wMfgName(), texts.wDeviceName());
    buildNames(record);
    publishRecords(getDeviceList(), {record});

    char name[kMaxDescriptiveNameLength + 1];
    char resourceName[kMaxResourceNameLength + 1];
    ASSERT_EQ(PXISA_PeripheralModule_GetName("acme", "x-1", 1, name, resourceName), kStatusSuccess);
    EXPECT_STREQ(name, "1234 ab f00 ffff #12a3b4c");
    EXPECT_STREQ(resourceName, "PXI0::18-13.2::INSTR");
    for (const nPropertyAnswers::tProperty& entry : nPropertyAnswers::kProperties) {
        unsigned value = 0;
        EXPECT_EQ(PXISA_PeripheralModule_GetInformation(name, "", entry.property, &value),
                  kStatusSuccess)
            << entry.name;
        EXPECT_EQ(value, nPropertyAnswers::answerOf(kWorkedExample.data(), entry.property))
            << entry.name;
    }
}
