// SPDX-License-Identifier: MIT
// The narrow form of driver texts against the Windows runtime under Wine:
// a text Latin-1 can hold has the bytes wcstombs gave it in the locale a
// process starts with, and any other text the bytes of Windows' own UTF-8
// conversion.
#include "protons/cruntime/narrowDriverText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include <windows.h>

namespace {

// Checks the library's narrowing of UTF-16 text against two references computed at run time. One
// helper calls the routine under test, the other two call the C runtime and WideCharToMultiByte,
// and the tests compare the resulting strings byte for byte. The helpers hand back plain strings,
// so an expectation placed inside one is reported without ending the test.
std::string narrowed(const std::u16string& units) {
    char text[256];
    narrowDriverText(units.data(), units.size(), text, sizeof text - 1);
    return text;
}

std::wstring wide(const std::u16string& units) {
    return std::wstring(units.begin(), units.end());
}

std::string runtimeNarrowed(const std::u16string& units) {
    // Each UTF-16 unit becomes one wchar_t, which is 16 bits wide on Windows, so surrogates pass
    // through unpaired and unchanged.
    const std::wstring text = wide(units);
    const wchar_t* source = text.c_str();
    std::mbstate_t state{};
    char bytes[256];
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    const std::size_t length = std::wcsrtombs(bytes, &source, sizeof bytes - 1, &state);
    EXPECT_NE(length, static_cast<std::size_t>(-1));
    // A full 255-byte result leaves no NUL in the buffer, so the string is built from the returned
    // length, which doesn't count a NUL.
    return length == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes, length);
}

std::string windowsUtf8(const std::u16string& units) {
    const std::wstring text = wide(units);
    char bytes[1024];
    // The explicit length keeps the terminating NUL out of the result. With flags 0 a lone
    // surrogate is converted to U+FFFD, the bytes EF BF BD, instead of failing the call.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           bytes, sizeof bytes, nullptr, nullptr);
    EXPECT_GT(length, 0);
    return std::string(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
}

} // namespace

TEST(RealNarrowDriverText, latin1TextsKeepTheBytesOfWcstombs) {
    // A null locale argument only queries. The comparison below rests on this locale, so the test
    // stops if it is another one.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    std::u16string every;
    // Starts at 1 because a NUL would end the text. The 255 units give 255 bytes, exactly the
    // limit that narrowed passes.
    for (char16_t unit = 0x01; unit <= 0xFF; ++unit) {
        every += unit;
    }
    for (const std::u16string& units :
         {std::u16string(u"Northwind Traders"), std::u16string(u"M\u00fcller \u00e9"), every,
          std::u16string(255, u'\u00ff')}) {
        EXPECT_EQ(narrowed(units), runtimeNarrowed(units));
    }
}

TEST(RealNarrowDriverText, otherTextsAreWindowsUtf8) {
    // One unit outside Latin-1 changes the form of the whole text: the é after the omega is
    // expected as C3 A9, not as the single byte E9.
    for (const std::u16string& units :
         {std::u16string(u"\u6771\u4eac"), std::u16string(u"\u03a9mega \u00e9"),
          std::u16string(u"Caf\u20ac"), std::u16string(u"A\U0001F600B"),
          std::u16string(u"lone \xd83d high"), std::u16string(u"lone \xde00 low")}) {
        // The trace shows the raw UTF-16 bytes. The length is given because ASCII units contain
        // zero bytes that would otherwise end the string.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(units.data()), 2 * units.size()));
        EXPECT_EQ(narrowed(units), windowsUtf8(units));
    }
}
