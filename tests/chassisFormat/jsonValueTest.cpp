// SPDX-License-Identifier: MIT
// The JSON reader under the chassis description: strict syntax, decoded
// strings, numbers kept as written, positions in its messages.
#include <gtest/gtest.h>

#include <string>

#include "chassisFormat/tJsonValue.h"

namespace {

using nChassis::tJsonValue;

TEST(JsonValue, readsEveryKindOfValue) {
    tJsonValue document;
    std::string error;
    ASSERT_TRUE(tJsonValue::parse(
        " {\"a\": [true, false, null, -0.5e+3, 18446744073709551616, \"t\"], \"b\": {}}\n",
        document, error))
        << error;
    ASSERT_EQ(document.kind, tJsonValue::tKind::object);
    ASSERT_EQ(document.members.size(), 2u);
    const tJsonValue* a = document.find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->items.size(), 6u);
    EXPECT_TRUE(a->items[0].boolean);
    EXPECT_EQ(a->items[1].kind, tJsonValue::tKind::boolean);
    EXPECT_FALSE(a->items[1].boolean);
    EXPECT_EQ(a->items[2].kind, tJsonValue::tKind::null);
    EXPECT_EQ(a->items[3].text, "-0.5e+3");
    EXPECT_EQ(a->items[4].text, "18446744073709551616");
    EXPECT_EQ(a->items[5].text, "t");
    EXPECT_EQ(document.find("b")->kind, tJsonValue::tKind::object);
    EXPECT_EQ(document.find("c"), nullptr);
}

TEST(JsonValue, decodesStringsToUtf8) {
    struct tCase {
        const char* json;
        std::string text;
    };
    const tCase cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20ac")", "A\xc3\xa9\xe2\x82\xac"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {"\"\xc3\xa9\xf0\x9f\x98\x80\"", "\xc3\xa9\xf0\x9f\x98\x80"},
    };
    for (const tCase& entry : cases) {
        tJsonValue value;
        std::string error;
        ASSERT_TRUE(tJsonValue::parse(entry.json, value, error)) << entry.json << ": " << error;
        EXPECT_EQ(value.text, entry.text) << entry.json;
    }
}

TEST(JsonValue, recordsWhereEachValueStarts) {
    tJsonValue document;
    std::string error;
    ASSERT_TRUE(tJsonValue::parse("{\n  \"a\":\n    [1,\n  2]}", document, error)) << error;
    const tJsonValue& array = document.members[0].second;
    EXPECT_EQ(array.line, 3u);
    EXPECT_EQ(array.column, 5u);
    EXPECT_EQ(array.items[1].line, 4u);
    EXPECT_EQ(array.items[1].column, 3u);
}

TEST(JsonValue, refusesWhatIsNotJson) {
    struct tCase {
        std::string json;
        const char* error;
    };
    const tCase cases[] = {
        {"", "line 1, column 1: the document ends where a value should be"},
        {"{\"a\": 1,}", "line 1, column 9: expected a field name in double quotes"},
        {"{\"a\" 1}", "line 1, column 6: expected ':' after the field name"},
        {"{\"a\": 1 \"b\": 2}", "line 1, column 9: expected ',' or '}'"},
        {"[1 2]", "line 1, column 4: expected ',' or ']'"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: field \"a\" appears twice"},
        // The name shows on one line, even when it holds a line break.
        {"{\"a\\nb\": 1, \"a\\u000ab\": 2}",
         "line 1, column 13: field \"a\\u000ab\" appears twice"},
        {"\n  tru", "line 2, column 3: unexpected character"},
        {"01", "line 1, column 2: unexpected text after the document"},
        {"1.", "line 1, column 3: expected a digit"},
        {"-", "line 1, column 2: expected a digit"},
        {"\"abc", "line 1, column 5: the document ends inside a string"},
        {"\"a\tb\"", "line 1, column 3: a control character inside a string"},
        {"\"\\x\"", "line 1, column 3: unknown escape sequence"},
        {"\"\\u12g4\"", "line 1, column 6: expected four hexadecimal digits after \\u"},
        {"\"\\ude00\"", "line 1, column 8: a low surrogate without a high one"},
        {"\"\\ud83d x\"", "line 1, column 8: a high surrogate without a low one"},
        {"\"\xc3\"", "line 1, column 2: the text is not valid UTF-8"},
        {"\"\xc0\xaf\"", "line 1, column 2: the text is not valid UTF-8"},
        {"\"\xed\xa0\x80\"", "line 1, column 2: the text is not valid UTF-8"},
        {std::string(65, '[') + std::string(65, ']'), "line 1, column 65: nested too deeply"},
    };
    for (const tCase& entry : cases) {
        tJsonValue value;
        std::string error;
        EXPECT_FALSE(tJsonValue::parse(entry.json, value, error)) << entry.json;
        EXPECT_EQ(error, entry.error) << entry.json;
    }
}

} // namespace
