// SPDX-License-Identifier: MIT
#include "qvpxie/commandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nCommandLine::tCommand;
using nCommandLine::tCommandTable;
using nCommandLine::tOptions;

// Checks the command-line parser, the command table and the help text against a small table of
// three made-up commands. Most cases pass through parsed(), which runs the parser, checks the
// reason and the return value, and hands back the options so that each test can check what was
// stored. The handlers only return distinct numbers, so a result shows which one ran. The table is
// constant and shared by the tests, while options and reason are fresh for each parse.
int ranFirst(const tOptions&) {
    return 11;
}
int ranSecond(const tOptions&) {
    return 12;
}

// The second field fits one bit per accepted argument count: 1u | 4u lets list take none or two,
// 2u lets info take one, 1u lets help take none. The fourth field supplies the wording after
// "needs" in a reason, the third the usage shown in the help.
const tCommand kCommands[] = {
    {"list", 1u | 4u, "[MFG DEVICE]", "MFG and DEVICE, or nothing", "lists\nthe modules", ranFirst},
    {"info", 2u, "NAME", "NAME", "one module", ranSecond},
    {"help", 1u, "", "", "this text", ranFirst},
};
const tCommandTable kTable(kCommands);

// Parses the arguments, expecting the reason (none: they parse).
tOptions parsed(const std::vector<std::string>& arguments, const char* expectedReason) {
    tOptions options;
    std::string reason;
    const bool done = nCommandLine::parseOptions(arguments, kTable, options, reason);
    const std::string line = ::testing::PrintToString(arguments);
    EXPECT_EQ(reason, expectedReason) << line;
    // An empty expected reason means the parse must return true. That includes "info --help",
    // which succeeds without giving a command.
    EXPECT_EQ(done, *expectedReason == '\0') << line;
    // Returned after a failed parse too, because callers also check what a rejected command line
    // leaves in the options.
    return options;
}

struct tParse {
    std::vector<std::string> arguments;
    const char* command; // the entry parsed, or null
    const char* reason;  // on failure
};

// What the parser makes of each command line: the table's own entry, or the
// reason naming what is wrong.
TEST(CommandLine, eachCommandLineFindsItsEntryOrItsReason) {
    // A lone "--" ends the options, so the "-x" after it counts as info's NAME and not as an
    // unknown option.
    const tParse cases[] = {
        {{"list"}, "list", ""},
        {{"list", "ACME", "X-1"}, "list", ""},
        {{"list", "ACME"}, nullptr, "list needs MFG and DEVICE, or nothing"},
        {{"list", "A", "B", "C"}, nullptr, "unexpected argument \"C\" after list"},
        {{"info"}, nullptr, "info needs NAME"},
        {{"info", "x", "y"}, nullptr, "unexpected argument \"y\" after info"},
        {{"--json", "info", "--", "-x"}, "info", ""},
        {{"names"}, nullptr, "unknown command \"names\""},
        {{}, nullptr, "no command (list or info)"},
        {{"info", "x", "--bogus"}, nullptr, "unknown option --bogus"},
        {{"help"}, "help", ""},
        {{"info", "--help"}, nullptr, ""},
    };
    for (const tParse& c : cases) {
        const tOptions options = parsed(c.arguments, c.reason);
        const std::string line = ::testing::PrintToString(c.arguments);
        if (c.command != nullptr) {
            // Stops here on null; otherwise a failed lookup on the next line could match it, null
            // against null.
            ASSERT_NE(options.command, nullptr) << line;
            EXPECT_EQ(options.command, kTable.find(c.command)) << line;
        } else {
            // A known name is not enough: "info x y" must leave no entry behind.
            EXPECT_EQ(options.command, nullptr) << line;
        }
    }
}

// The options that take a value: each within its bounds, the reason naming
// the option, its bounds and what was found; --every only with a file.
TEST(CommandLine, optionValuesAreReadWithinTheirBounds) {
    struct tCase {
        std::vector<std::string> arguments;
        const char* reason;
        std::string out;
        unsigned everySeconds;
    };
    // Both bounds are tried from each side: 1 and 86400 pass, 0 and 86401 fail. A bad --every
    // leaves the seconds at 0, yet the --out after it is still stored as "q".
    const tCase cases[] = {
        {{"list", "--out", "C:\\m\\q.prom"}, "", "C:\\m\\q.prom", 0},
        {{"list", "--every", "60", "--out", "q.prom"}, "", "q.prom", 60},
        {{"--every", "1", "--out", "-", "list"}, "", "-", 1},
        {{"list", "--every", "86400", "--out", "q"}, "", "q", 86400},
        {{"list", "--every", "86401", "--out", "q"},
         "--every needs a whole number of seconds from 1 to 86400, found \"86401\"",
         "q",
         0},
        {{"list", "--every", "0", "--out", "q"},
         "--every needs a whole number of seconds from 1 to 86400, found \"0\"",
         "q",
         0},
        {{"list", "--every", "1.5", "--out", "q"},
         "--every needs a whole number of seconds from 1 to 86400, found \"1.5\"",
         "q",
         0},
        {{"list", "--every", "-1", "--out", "q"},
         "--every needs a whole number of seconds from 1 to 86400, found \"-1\"",
         "q",
         0},
        {{"list", "--out", "q", "--every"},
         "--every needs a whole number of seconds from 1 to 86400",
         "q",
         0},
        {{"list", "--every", "60"},
         "--every needs --out FILE, which it rewrites after each scan",
         "",
         60},
        {{"list", "--out"}, "--out needs a file", "", 0},
    };
    for (const tCase& c : cases) {
        const tOptions options = parsed(c.arguments, c.reason);
        EXPECT_EQ(options.out, c.out) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.everySeconds, c.everySeconds) << ::testing::PrintToString(c.arguments);
    }
}

// The entry found is the one whose handler runs: nothing falls through to
// another command.
TEST(CommandLine, theParsedEntryRunsItsOwnHandler) {
    tOptions options;
    std::string reason;
    // Must succeed before the entry is dereferenced below.
    ASSERT_TRUE(nCommandLine::parseOptions({"info", "x"}, kTable, options, reason));
    EXPECT_EQ(options.command->handler(options), 12);
    EXPECT_EQ(kTable.find("nothing"), nullptr);
}

// Each command's usage and help line, continuation lines under the first.
TEST(CommandLine, helpListsEveryCommandOfTheTable) {
    const std::string help = nCommandLine::helpText(kTable);
    // Help texts start at column 21: two spaces, the longest usage "list [MFG DEVICE]" with 17
    // characters, and two more spaces. The continuation line is indented by the same 21.
    EXPECT_NE(help.find("\n  list [MFG DEVICE]  lists\n                     the modules\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  info NAME          one module\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\n  help               this text\n"), std::string::npos) << help;
}

} // namespace
