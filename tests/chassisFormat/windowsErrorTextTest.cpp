// SPDX-License-Identifier: MIT
// The system's message texts as the tools show them: on one line, with no
// insert left unexpanded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chassisFormat/windowsErrorText.h"

namespace {

using nWindowsErrorText::withInserts;

TEST(WindowsErrorText, insertsAreFilledOrRemoved) {
    struct tCase {
        const char* message;
        std::vector<std::string> inserts;
        const char* shown;
    };
    const tCase cases[] = {
        {"The specified module could not be found.\r\n",
         {},
         "The specified module could not be found."},
        {"Bad EXE format for %1.\r\n", {"C:\\a.dll"}, "Bad EXE format for C:\\a.dll."},
        {"Bad EXE format for %1.\r\n", {}, "Bad EXE format for."},
        {"%1 is not a valid Win32 application.\r\n", {}, "is not a valid Win32 application."},
        {"Message 0x%1 not found in file %2.", {"7"}, "Message 0x7 not found in file."},
        {"%12 and %1!u! and %1!s",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
         "l and a and a"},
        {"100%% done%. Next%!", {}, "100% done. Next!"},
        {"First line.%nSecond%tpart.\r\nThird\r\n", {}, "First line. Second part. Third"},
        {"Cut here%0 and not shown", {}, "Cut here"},
        {"Trailing %", {}, "Trailing %"},
        {"  \r\n", {}, ""},
    };
    for (const tCase& entry : cases) {
        EXPECT_EQ(withInserts(entry.message, entry.inserts), entry.shown) << entry.message;
    }
}

} // namespace
