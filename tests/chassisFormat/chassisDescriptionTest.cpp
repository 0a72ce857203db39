// SPDX-License-Identifier: MIT
// The chassis description reader: what a valid file gives, byte for byte as
// the driver reads it, and the message for each kind of fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "chassisFormat/tChassisDescription.h"

namespace {

using nChassis::tAnswer;
using nChassis::tChassisDescription;
using nChassis::tModuleDescription;

// The same 24 bytes as kWorkedBytes, in the text form a file uses; the two must change together.
const char kWorkedIdentity[] =
    "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00";
// As the identity fields in a later test spell it out: bus 18, device 13, function 2 and
// attribute102 33 are bytes 0 to 3, attribute0 7 and attribute101 3 are bytes 6 and 7. From byte 8
// come four 16-bit words and from byte 16 a 64-bit number, each low byte first, so 4660 (0x1234)
// is stored as 34 12.
const std::array<std::uint8_t, 24> kWorkedBytes = {0x12, 0x0d, 0x02, 0x21, 0x00, 0x00, 0x07, 0x03,
                                                   0x34, 0x12, 0xab, 0x00, 0x00, 0x0f, 0xff, 0xff,
                                                   0x4c, 0x3b, 0x2a, 0x01, 0x00, 0x00, 0x00, 0x00};

// EXPECT_TRUE does not stop the test, so the chassis is returned even when parsing failed. Callers
// therefore assert the number of modules before they index into them.
tChassisDescription parsed(const std::string& text) {
    tChassisDescription chassis;
    std::string error;
    EXPECT_TRUE(tChassisDescription::parse(text, "chassis.json", chassis, error)) << error;
    return chassis;
}

// Besides returning the message, holds the reader to a rule: a refused text leaves no modules
// behind, not even those read before the fault.
std::string failure(const std::string& text) {
    tChassisDescription chassis;
    std::string error;
    EXPECT_FALSE(tChassisDescription::parse(text, "chassis.json", chassis, error));
    EXPECT_TRUE(chassis.modules.empty());
    return error;
}

// One module with the given fields after a valid identity, names and so on.
std::string oneModule(const std::string& fields) {
    // The text before the fields is 14 characters long, so the module's brace stands at column 14
    // and its first field at column 15. The expected messages count on this.
    return "{\"modules\": [{" + fields + "}]}";
}

// 39 characters long. After oneModule's 14 and a comma and a space, a field that follows starts at
// column 56, and the value of an identity there at column 68. A change of length here or in
// kIdentity moves the columns in the expected messages.
const std::string kNames = "\"manufacturer\": \"ACME\", \"device\": \"X-1\"";
const std::string kIdentity = std::string("\"identity\": \"") + kWorkedIdentity + "\"";
// Differs from kWorkedIdentity in byte 16 alone (4d for 4c), which is enough for a second module:
// two modules with the same identity are refused.
const std::string kOtherIdentity =
    "\"identity\": \"12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00\"";

// Covers every field of a module at once. The raw string keeps both backslashes of the hardware
// id, which JSON then reads as one.
TEST(ChassisDescription, readsTheDocumentedExample) {
    tChassisDescription chassis = parsed(R"({ "modules": [ {
        "description": "Simulated digitizer",
        "hardwareId": "QVSIM\\DIGITIZER",
        "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00",
        "manufacturer": "ACME",
        "device": "X-1",
        "requests": { "0x226004": "pending:20", "0x226008": "fail:0xC0000185" } } ] })");

    ASSERT_EQ(chassis.modules.size(), 1u);
    const tModuleDescription& module = chassis.modules[0];
    EXPECT_EQ(module.description, u"Simulated digitizer");
    EXPECT_EQ(module.hardwareId, "QVSIM\\DIGITIZER");
    EXPECT_EQ(module.identity, kWorkedBytes);
    EXPECT_EQ(module.manufacturer, u"ACME");
    EXPECT_EQ(module.device, u"X-1");
    // Each answer takes eight bytes, a 32-bit kind and a 32-bit value, low byte first, in the
    // order of the request codes. The file does not name 0x226000, so its answer is immediate, all
    // zeros; then come kind 1 with 20 ms, and kind 2 with 0xC0000185 stored as 85 01 00 C0.
    EXPECT_EQ(nChassis::encodeAnswers(module.answers),
              (std::vector<std::uint8_t>{0,  0, 0, 0, 0, 0, 0, 0, 1,    0,    0, 0,
                                         20, 0, 0, 0, 2, 0, 0, 0, 0x85, 0x01, 0, 0xC0}));
}

// Mixes decimal numbers with "0x" strings, even inside idWords, since both forms are allowed
// wherever an identity takes a number. Most fields have different values, so a field written to
// the wrong byte shows up.
TEST(ChassisDescription, identityFieldsGiveTheSameBytesAsTheirHexadecimalForm) {
    tChassisDescription chassis = parsed(oneModule(kNames + R"(, "identity": {
        "bus": 18, "device": 13, "function": 2, "attribute0": 7, "attribute101": 3,
        "attribute102": 33, "idWords": [4660, "0xab", 3840, 65535], "idNumber": "0x12a3b4c"})"));

    ASSERT_EQ(chassis.modules.size(), 1u);
    EXPECT_EQ(chassis.modules[0].identity, kWorkedBytes);
}

// The largest 64-bit value, as a plain number and as a string. A reader that passed it through a
// double would round it to 2^64, and one that used a signed integer could not hold it.
TEST(ChassisDescription, idNumberTakesAll64Bits) {
    for (const char* idNumber : {"18446744073709551615", "\"0xffffffffffffffff\""}) {
        tChassisDescription chassis =
            parsed(oneModule(kNames + R"(, "identity": {"bus": 0, "device": 0, "function": 0,
            "attribute0": 0, "attribute101": 0, "attribute102": 0, "idWords": [0, 0, 0, 0],
            "idNumber": )" + idNumber +
                             "}"));
        ASSERT_EQ(chassis.modules.size(), 1u);
        // idNumber fills the last eight bytes of the identity, 16 to 23.
        for (std::size_t i = 16; i < 24; ++i) {
            EXPECT_EQ(chassis.modules[0].identity[i], 0xff) << idNumber << " byte " << i;
        }
    }
}

// The two names and the identity are all that a module must give. Without "requests", each of the
// three answers is immediate.
TEST(ChassisDescription, optionalFieldsHaveDefaults) {
    tChassisDescription chassis = parsed(oneModule(kNames + ", " + kIdentity));

    ASSERT_EQ(chassis.modules.size(), 1u);
    EXPECT_EQ(chassis.modules[0].hardwareId, tChassisDescription::kDefaultHardwareId);
    EXPECT_EQ(chassis.modules[0].description, tChassisDescription::kDefaultDescription);
    for (const tAnswer& answer : chassis.modules[0].answers) {
        EXPECT_EQ(answer.kind, static_cast<std::uint32_t>(QVSIM_ANSWER_IMMEDIATE));
    }
}

// As Windows editors write UTF-8: a byte order mark first.
TEST(ChassisDescription, aByteOrderMarkStartsTheText) {
    const std::string text = oneModule(kNames + ", " + kIdentity);
    const tChassisDescription plain = parsed(text);
    // The mark must not reach the JSON reader as a character, so the marked text has to give the
    // same module as the plain one.
    const tChassisDescription marked = parsed("\xEF\xBB\xBF" + text);
    ASSERT_EQ(marked.modules.size(), 1u);
    EXPECT_EQ(marked.modules[0].identity, plain.modules[0].identity);
    EXPECT_EQ(marked.modules[0].manufacturer, u"ACME");
}

// An empty array is accepted, whereas a document without the field "modules" is a fault, as the
// table of faults below shows.
TEST(ChassisDescription, anEmptyChassisIsValid) {
    EXPECT_TRUE(parsed("{\"modules\": []}").modules.empty());
}

// The names are in reverse alphabetical order, so a reader that sorted the modules would fail
// here. The second module needs another identity, or it would be refused as a duplicate of the
// first.
TEST(ChassisDescription, modulesKeepTheirFileOrder) {
    tChassisDescription chassis =
        parsed("{\"modules\": [{\"manufacturer\": \"B\", \"device\": \"1\", " + kIdentity +
               "}, {\"manufacturer\": \"A\", \"device\": \"2\", " + kOtherIdentity + "}]}");

    ASSERT_EQ(chassis.modules.size(), 2u);
    EXPECT_EQ(chassis.modules[0].manufacturer, u"B");
    EXPECT_EQ(chassis.modules[1].manufacturer, u"A");
}

// The limit counts UTF-16 units, not characters or bytes. In the fourth case 127 + 2 + 126 units
// make exactly 255, though the emoji, a surrogate pair, is one character. An empty name is valid;
// 256 units are refused in the table of faults.
TEST(ChassisDescription, namesAreUtf16UpTo255Units) {
    struct tCase {
        std::string json;
        std::u16string units;
    };
    // The first case holds raw UTF-8, the second JSON escapes with a surrogate pair. The literal
    // is split before the "e" because that letter is a hexadecimal digit and would otherwise be
    // taken into the \x9f escape.
    const tCase cases[] = {
        {"Gr\xc3\xb6\xc3\x9f"
         "e",
         u"Gr\u00f6\u00dfe"},
        {"\\u00e9\\ud83d\\ude00", u"\u00e9\xd83d\xde00"},
        {std::string(255, 'n'), std::u16string(255, u'n')},
        {std::string(127, 'n') + "\\ud83d\\ude00" + std::string(126, 'n'),
         std::u16string(127, u'n') + u"\xd83d\xde00" + std::u16string(126, u'n')},
        {"", u""},
    };
    for (const tCase& entry : cases) {
        // Each text is given as both names, so that the two fields are held to the same rules.
        tChassisDescription chassis =
            parsed(oneModule(kIdentity + ", \"manufacturer\": \"" + entry.json +
                             "\", \"device\": \"" + entry.json + "\""));
        ASSERT_EQ(chassis.modules.size(), 1u);
        EXPECT_EQ(chassis.modules[0].manufacturer, entry.units);
        EXPECT_EQ(chassis.modules[0].device, entry.units);
    }
}

// The bytes hold neither a byte order mark nor a terminating zero, so an empty text gives no bytes
// at all. The euro sign, U+20AC, becomes AC 20.
TEST(ChassisDescription, textsAreStoredAsUtf16LittleEndian) {
    EXPECT_EQ(nChassis::encodeText(u"A\u00e9\u20ac"),
              (std::vector<std::uint8_t>{0x41, 0x00, 0xe9, 0x00, 0xac, 0x20}));
    EXPECT_TRUE(nChassis::encodeText(u"").empty());
}

TEST(ChassisDescription, requestCodesAndAnswers) {
    struct tCase {
        std::string requests;
        // Indexed by request: 0x226000, 0x226004, 0x226008.
        std::array<tAnswer, 3> answers;
    };
    // An empty {} is a request that the text leaves out. The rows cover both ends of the delay (0
    // and 60000 ms), a capital 0X, codes and statuses in decimal (2252800 is 0x226000, 3221225477
    // is 0xC0000005), fields out of order, and a status of warning severity, 0x80000005.
    const tCase cases[] = {
        {R"("0x226000": "pending:0")", {{{QVSIM_ANSWER_PENDING, 0}, {}, {}}}},
        {R"("0X226008": "pending:60000")", {{{}, {}, {QVSIM_ANSWER_PENDING, 60000}}}},
        {R"("0x226004": "fail:3221225477", "0x226000": "immediate")",
         {{{}, {QVSIM_ANSWER_FAIL, 0xC0000005}, {}}}},
        {R"("0x226004": "fail:0x80000005")", {{{}, {QVSIM_ANSWER_FAIL, 0x80000005}, {}}}},
        {R"("2252800": "fail:0xc0000010")", {{{QVSIM_ANSWER_FAIL, 0xC0000010}, {}, {}}}},
    };
    for (const tCase& entry : cases) {
        // Names the row in a failure message, as all rows share the same assertions.
        SCOPED_TRACE(entry.requests);
        tChassisDescription chassis = parsed(
            oneModule(kNames + ", " + kIdentity + ", \"requests\": {" + entry.requests + "}"));
        ASSERT_EQ(chassis.modules.size(), 1u);
        // Compares the encoded bytes, which hold both the kind and the value of each answer.
        EXPECT_EQ(nChassis::encodeAnswers(chassis.modules[0].answers),
                  nChassis::encodeAnswers(entry.answers));
    }
}

// Compares whole messages, so any change to the reader's wording or to the way it counts positions
// must be made here too. The rows go from faults of the document as a whole, through its syntax,
// to single fields of a module.
TEST(ChassisDescription, faultsAreNamedByFileModuleAndField) {
    struct tCase {
        std::string text;
        std::string message;
    };
    // 126 characters long, so in oneModule() it ends at column 140 and a field added after a comma
    // and a space starts at column 143.
    const std::string module = kNames + ", " + kIdentity;
    // An unknown field is placed at its name, a bad value at the value, and a missing field at the
    // object that lacks it: column 14 for a module, column 68 for an identity. A byte order mark
    // does not count as a column. Several rows sit just past a limit: 256 for a byte, 65536 for a
    // word, 2^64 for idNumber, 60001 ms for a delay. The status 0x00000103 is refused for its
    // success severity and 0x1C0000185 because it exceeds 32 bits.
    const tCase cases[] = {
        {"",
         "chassis.json: line 1, column 1: empty, expected an object with the field \"modules\""},
        {"\xEF\xBB\xBF",
         "chassis.json: line 1, column 1: empty, expected an object with the field \"modules\""},
        {" ", "chassis.json: line 1, column 2: the document ends where a value should be"},
        {"{\"modules\": [}", "chassis.json: line 1, column 14: unexpected character"},
        {"\xEF\xBB\xBF{\"modules\": [}", "chassis.json: line 1, column 14: unexpected character"},
        {"[]", "chassis.json: line 1, column 1: expected an object with the field \"modules\", "
               "found an array"},
        {"{}", "chassis.json: line 1, column 1: field \"modules\": missing"},
        {"{\"modules\": {}}",
         "chassis.json: line 1, column 13: field \"modules\": expected an array, found an object"},
        {"{\"modules\": [], \"slots\": 18}", "chassis.json: line 1, column 17: field \"slots\": "
                                             "unknown field; the only field here is modules"},
        {"{\"modules\": [1]}",
         "chassis.json: line 1, column 14: module 0: expected an object, found the number 1"},
        {"{\"modules\": [{" + module + "}, {" + kNames + "}]}",
         "chassis.json: line 1, column 144: module 1, field \"identity\": missing"},
        {oneModule(module + ", \"colour\": \"red\""),
         "chassis.json: line 1, column 143: module 0, field \"colour\": unknown field; the fields "
         "here are description, device, hardwareId, identity, manufacturer and requests"},
        // A name from the file stays on one line.
        {oneModule(module + ", \"col\\nour\\\"\": 1"),
         "chassis.json: line 1, column 143: module 0, field \"col\\u000aour\\\"\": unknown field; "
         "the fields here are description, device, hardwareId, identity, manufacturer and "
         "requests"},
        {"{\"modules\": [], \"\\t\": 1}", "chassis.json: line 1, column 17: field \"\\u0009\": "
                                          "unknown field; the only field here is modules"},
        {oneModule(kNames + ", \"identity\": \"12 0d 02\""),
         "chassis.json: line 1, column 68: module 0, field \"identity\": expected 24 bytes, found "
         "3"},
        {oneModule(kNames + ", \"identity\": \"1 20d\""),
         "chassis.json: line 1, column 68: module 0, field \"identity\": a group of hexadecimal "
         "digits splits a byte: \"1\" at character 1"},
        {oneModule(kNames + ", \"identity\": \"12 0g\""),
         "chassis.json: line 1, column 68: module 0, field \"identity\": expected hexadecimal "
         "digits and white space, found \"g\" at character 5"},
        {oneModule(kNames + ", \"identity\": 12"),
         "chassis.json: line 1, column 68: module 0, field \"identity\": expected a string of 24 "
         "bytes in hexadecimal or an object, found the number 12"},
        {oneModule(kNames + ", \"identity\": {\"device\": 1}"),
         "chassis.json: line 1, column 68: module 0, field \"identity\": \"bus\": missing"},
        {oneModule(kNames + ", \"identity\": {\"bus\": 256, \"device\": 0, \"function\": 0, "
                            "\"attribute0\": 0, \"attribute101\": 0, \"attribute102\": 0, "
                            "\"idWords\": [0, 0, 0, 0], \"idNumber\": 0}"),
         "chassis.json: line 1, column 76: module 0, field \"identity\": \"bus\": expected an "
         "integer from 0 to 255 (decimal, or a string \"0x...\"), found the number 256"},
        {oneModule(kNames + ", \"identity\": {\"bus\": 1, \"device\": 0, \"function\": -1, "
                            "\"attribute0\": 0, \"attribute101\": 0, \"attribute102\": 0, "
                            "\"idWords\": [0, 0, 0, 0], \"idNumber\": 0}"),
         "chassis.json: line 1, column 104: module 0, field \"identity\": \"function\": expected "
         "an integer from 0 to 255 (decimal, or a string \"0x...\"), found the number -1"},
        {oneModule(kNames + ", \"identity\": {\"bus\": 1, \"device\": 0, \"function\": 0, "
                            "\"attribute0\": 0, \"attribute101\": 0, \"attribute102\": 0, "
                            "\"idWords\": [0, 0, 0], \"idNumber\": 0}"),
         "chassis.json: line 1, column 173: module 0, field \"identity\": \"idWords\": expected an "
         "array of four numbers, found an array of 3"},
        {oneModule(kNames + ", \"identity\": {\"bus\": 1, \"device\": 0, \"function\": 0, "
                            "\"attribute0\": 0, \"attribute101\": 0, \"attribute102\": 0, "
                            "\"idWords\": [0, 0, 0, 65536], \"idNumber\": 0}"),
         "chassis.json: line 1, column 183: module 0, field \"identity\": \"idWords\": expected an "
         "integer from 0 to 65535 (decimal, or a string \"0x...\"), found the number 65536"},
        {oneModule(kNames + ", \"identity\": {\"bus\": 1, \"device\": 0, \"function\": 0, "
                            "\"attribute0\": 0, \"attribute101\": 0, \"attribute102\": 0, "
                            "\"idWords\": [0, 0, 0, 0], \"idNumber\": 18446744073709551616}"),
         "chassis.json: line 1, column 199: module 0, field \"identity\": \"idNumber\": expected "
         "an integer from 0 to 18446744073709551615 (decimal, or a string \"0x...\"), found the "
         "number 18446744073709551616"},
        {oneModule(kNames + ", \"identity\": {\"bus\": 1, \"slot\": 2}"),
         "chassis.json: line 1, column 79: module 0, field \"identity\": \"slot\": unknown field; "
         "the fields here are attribute0, attribute101, attribute102, bus, device, function, "
         "idNumber and idWords"},
        {oneModule(kIdentity + ", \"device\": \"X-1\""),
         "chassis.json: line 1, column 14: module 0, field \"manufacturer\": missing"},
        {oneModule(kIdentity + ", \"manufacturer\": \"ACME\""),
         "chassis.json: line 1, column 14: module 0, field \"device\": missing"},
        {oneModule(kIdentity + ", \"manufacturer\": 7, \"device\": \"X-1\""),
         "chassis.json: line 1, column 118: module 0, field \"manufacturer\": expected a string, "
         "found the number 7"},
        {oneModule(kIdentity + ", \"manufacturer\": \"ACME\", \"device\": \"" +
                   std::string(256, 'x') + "\""),
         "chassis.json: line 1, column 136: module 0, field \"device\": the text is 256 UTF-16 "
         "units long, at most 255 are allowed"},
        {oneModule(kIdentity + ", \"manufacturer\": \"AC\\u0000ME\", \"device\": \"X-1\""),
         "chassis.json: line 1, column 118: module 0, field \"manufacturer\": the text holds a NUL "
         "character at character 3"},
        {oneModule(module + ", \"description\": null"),
         "chassis.json: line 1, column 158: module 0, field \"description\": expected a string, "
         "found null"},
        {oneModule(module + ", \"hardwareId\": \"QVSIM\\\\MY MODULE\""),
         "chassis.json: line 1, column 157: module 0, field \"hardwareId\": expected printable "
         "ASCII characters without spaces or commas, found a space at character 9"},
        {oneModule(module + ", \"hardwareId\": \"\""),
         "chassis.json: line 1, column 157: module 0, field \"hardwareId\": expected 1 to 200 "
         "characters, found 0"},
        {oneModule(module + ", \"requests\": []"),
         "chassis.json: line 1, column 155: module 0, field \"requests\": expected an object, "
         "found an array"},
        {oneModule(module + ", \"requests\": {\"0x22600c\": \"immediate\"}"),
         "chassis.json: line 1, column 156: module 0, field \"requests\": \"0x22600c\": not a "
         "request a module answers (0x226000, 0x226004 or 0x226008)"},
        {oneModule(module + ", \"requests\": {\"0x226004\": \"later\"}"),
         "chassis.json: line 1, column 168: module 0, field \"requests\": \"0x226004\": expected "
         "\"immediate\", \"pending:<ms>\" or \"fail:<NTSTATUS>\", found \"later\""},
        {oneModule(module + ", \"requests\": {\"0x226004\": \"pending:60001\"}"),
         "chassis.json: line 1, column 168: module 0, field \"requests\": \"0x226004\": the delay "
         "is a number of milliseconds from 0 to 60000, found \"pending:60001\""},
        {oneModule(module + ", \"requests\": {\"0x226004\": \"pending:\"}"),
         "chassis.json: line 1, column 168: module 0, field \"requests\": \"0x226004\": the delay "
         "is a number of milliseconds from 0 to 60000, found \"pending:\""},
        {oneModule(module + ", \"requests\": {\"0x226004\": \"fail:0x00000103\"}"),
         "chassis.json: line 1, column 168: module 0, field \"requests\": \"0x226004\": expected a "
         "failure NTSTATUS such as 0xC0000185 (warning or error severity), found "
         "\"fail:0x00000103\""},
        {oneModule(module + ", \"requests\": {\"0x226004\": \"fail:0x1C0000185\"}"),
         "chassis.json: line 1, column 168: module 0, field \"requests\": \"0x226004\": expected a "
         "failure NTSTATUS such as 0xC0000185 (warning or error severity), found "
         "\"fail:0x1C0000185\""},
    };
    for (const tCase& entry : cases) {
        const std::string message = failure(entry.text);
        EXPECT_EQ(message, entry.message) << entry.text;
        // Holds for every row, whatever its expected text says: a message starts with the file,
        // the line and the column. A new row without a position fails here even if the reader
        // agrees with it.
        EXPECT_TRUE(
            std::regex_search(message, std::regex("^chassis\\.json: line [0-9]+, column [0-9]+: ")))
            << message;
    }
}

// A file in another encoding than UTF-8 is named as such, with or without a
// byte order mark, before any of it is read as JSON.
TEST(ChassisDescription, otherEncodingsAreNamed) {
    // The document {"modules": []} as each encoding writes it.
    const std::string document = "{\"modules\": []}";
    // Widens each ASCII character to a unit of two or four bytes, with the character first for
    // little endian and last for big endian. "{" becomes 7B 00 at width 2 little endian, and 00 00
    // 00 7B at width 4 big endian.
    const auto encoded = [&document](std::size_t width, bool bigEndian) {
        std::string bytes;
        for (const char c : document) {
            std::string unit(width, '\0');
            unit[bigEndian ? width - 1 : 0] = c;
            bytes += unit;
        }
        return bytes;
    };
    struct tCase {
        std::string text;
        std::string found;
    };
    // The UTF-32 LE mark begins with the whole UTF-16 LE mark, FF FE, so the reader has to look at
    // four bytes before it settles on UTF-16. The marks that hold zero bytes are built with an
    // explicit length, because a plain literal would end at the first zero.
    const tCase cases[] = {
        {"\xFF\xFE" + encoded(2, false), "UTF-16 LE (the byte order mark FF FE)"},
        {"\xFE\xFF" + encoded(2, true), "UTF-16 BE (the byte order mark FE FF)"},
        {std::string("\xFF\xFE\0\0", 4) + encoded(4, false),
         "UTF-32 LE (the byte order mark FF FE 00 00)"},
        {std::string("\0\0\xFE\xFF", 4) + encoded(4, true),
         "UTF-32 BE (the byte order mark 00 00 FE FF)"},
        {encoded(2, false), "UTF-16 LE (no byte order mark, a zero byte after each character)"},
        {encoded(2, true), "UTF-16 BE (no byte order mark, a zero byte before each character)"},
        {encoded(4, false),
         "UTF-32 LE (no byte order mark, three zero bytes after each character)"},
        {encoded(4, true),
         "UTF-32 BE (no byte order mark, three zero bytes before each character)"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + document,
         "UTF-8 with a second byte order mark (EF BB BF EF BB BF)"},
    };
    for (const tCase& entry : cases) {
        // The position is the same for every encoding, because the fault lies in the file as a
        // whole and not at some character in it.
        const std::string message = "chassis.json: line 1, column 1: expected UTF-8, found " +
                                    entry.found + "; save the file as UTF-8";
        EXPECT_EQ(failure(entry.text), message);
        // A UTF-8 byte order mark before any of them changes nothing.
        EXPECT_EQ(failure("\xEF\xBB\xBF" + entry.text), message);
    }
    // UTF-8 itself, with one mark or none, and a byte that is not UTF-8.
    EXPECT_TRUE(parsed(document).modules.empty());
    EXPECT_TRUE(parsed("\xEF\xBB\xBF" + document).modules.empty());
    // FC is a Latin-1 letter but cannot start a UTF-8 character. It does not make the file another
    // encoding, so the fault is placed at the byte itself: the value opens at column 118, "M" is
    // at 119 and the byte at 120.
    EXPECT_EQ(
        failure(oneModule(kIdentity + ", \"manufacturer\": \"M\xFCller\", \"device\": \"X\"")),
        "chassis.json: line 1, column 120: the text is not valid UTF-8");
}

// A module of many unknown fields is read whole, in time that grows with
// its size alone (tests/benchmarks/chassisReaderBenchmark.cpp), and refused
// at the first of them.
TEST(ChassisDescription, manyUnknownFieldsAreRefusedAtTheFirst) {
    // Each field starts a new line after one space, so field i stands on line i + 2, column 2.
    std::string fields;
    for (int i = 0; i < 20000; ++i) {
        fields += ",\n \"field" + std::to_string(i) + "\": " + std::to_string(i);
    }
    EXPECT_EQ(failure(oneModule(kNames + ", " + kIdentity + fields)),
              "chassis.json: line 2, column 2: module 0, field \"field0\": unknown field; the "
              "fields here are description, device, hardwareId, identity, manufacturer and "
              "requests");
    // A name given twice is still found, however many come between.
    EXPECT_EQ(failure(oneModule(kNames + ", " + kIdentity + fields + ",\n \"field0\": 0")),
              "chassis.json: line 20002, column 2: field \"field0\" appears twice");
}

// The reader stops at the first module too many, before the rest is read,
// so that a huge file takes no more memory than one that is allowed.
TEST(ChassisDescription, theFirstModuleTooManyIsRefusedWhereItStarts) {
    // The break after the bracket puts module i on line i + 2, with its brace at column 3.
    std::string text = "{\"modules\": [\n";
    for (std::size_t i = 0; i <= tChassisDescription::kMaxModules; ++i) {
        text += (i == 0 ? "  {}" : ",\n  {}");
    }
    // The document is complete here, so the number of modules is its only fault of form.
    EXPECT_EQ(failure(text + "]}"),
              "chassis.json: line 258, column 3: more than 256 items in an array: a chassis holds "
              "at most 256 modules");
    // Not even the rest of the document is read.
    EXPECT_EQ(failure(text + ", {"),
              "chassis.json: line 258, column 3: more than 256 items in an array: a chassis holds "
              "at most 256 modules");
}

// Faults of meaning on a file of several lines: the position is the
// field's (its name's for an unknown one), and a misspelt name is named.
TEST(ChassisDescription, faultsOfMeaningNameTheFieldsLineAndColumn) {
    const std::string first = "{ \"modules\": [\n  { " + kNames + ", " + kIdentity + " },\n";
    struct tCase {
        std::string second;
        std::string message;
    };
    // The first two rows also lack a required field, manufacturer and bus, yet the misspelt name
    // is what gets reported, since it explains the gap. A name that differs only in case,
    // "Device", is unknown but close enough for a suggestion. The repeated identity is placed at
    // the second module's value and refers back to the first.
    const tCase cases[] = {
        {"  { \"manufactuer\": \"ACME\", \"device\": \"X-1\", " + kOtherIdentity + " }",
         "chassis.json: line 3, column 5: module 1, field \"manufactuer\": unknown field; the "
         "fields here are description, device, hardwareId, identity, manufacturer and requests; "
         "did you mean \"manufacturer\"?"},
        {"  { " + kNames + ",\n    \"identity\": {\"bsu\": 1} }",
         "chassis.json: line 4, column 18: module 1, field \"identity\": \"bsu\": unknown field; "
         "the fields here are attribute0, attribute101, attribute102, bus, device, function, "
         "idNumber and idWords; did you mean \"bus\"?"},
        {"  { " + kNames + ",\n    \"Device\": \"X-1\", " + kOtherIdentity + " }",
         "chassis.json: line 4, column 5: module 1, field \"Device\": unknown field; the fields "
         "here are description, device, hardwareId, identity, manufacturer and requests; did you "
         "mean \"device\"?"},
        {"  { " + kNames + ",\n    " + kIdentity + " }",
         "chassis.json: line 4, column 17: module 1, field \"identity\": the same as module 0's "
         "(line 2, column 58), which would put two modules in one slot with one serial number; "
         "give each module an identity of its own"},
        {"  { " + kNames + " }",
         "chassis.json: line 3, column 3: module 1, field \"identity\": missing"},
    };
    for (const tCase& entry : cases) {
        // Closes the array and the object on a line of their own, which leaves the positions in
        // the second module unchanged.
        EXPECT_EQ(failure(first + entry.second + "\n] }"), entry.message) << entry.second;
    }
}

// A warning is not a fault: parsing succeeds, the module is kept, and the text goes to
// chassis.warnings with the same kind of position as an error.
TEST(ChassisDescription, aPciHardwareIdInstallsWithAWarning) {
    const tChassisDescription chassis =
        parsed("{\"modules\": [\n  {" + kNames + ", " + kIdentity +
               ",\n   \"hardwareId\": \"PCI\\\\VEN_1234&DEV_5678\"}]}");
    ASSERT_EQ(chassis.modules.size(), 1u);
    ASSERT_EQ(chassis.warnings.size(), 1u);
    // Only the start of the warning is fixed, so the advice after it can be reworded freely. The
    // id is quoted with its backslash doubled, as JSON writes it, while the prefix named after it
    // has a single one.
    EXPECT_THAT(chassis.warnings[0],
                ::testing::StartsWith("chassis.json: line 3, column 18: module 0, field "
                                      "\"hardwareId\": \"PCI\\\\VEN_1234&DEV_5678\" holds "
                                      "PCI\\VEN_, for which the library reads the bus number"));
    // The default hardware id must not raise the warning.
    EXPECT_TRUE(parsed(oneModule(kNames + ", " + kIdentity)).warnings.empty());
}

} // namespace
