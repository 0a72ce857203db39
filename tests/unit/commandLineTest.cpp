// SPDX-License-Identifier: MIT
#include "qvpxie/commandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nCommandLine::tCommand;
using nCommandLine::tCommandTable;
using nCommandLine::tOptions;

int ranFirst(const tOptions&) {
    return 11;
}
int ranSecond(const tOptions&) {
    return 12;
}

const tCommand kCommands[] = {
    {"list", 1u | 4u, "[MFG DEVICE]", "MFG and DEVICE, or nothing", "lists\nthe modules", ranFirst},
    {"info", 2u, "NAME", "NAME", "one module", ranSecond},
    {"help", 1u, "", "", "this text", ranFirst},
};
const tCommandTable kTable(kCommands);

struct tParse {
    std::vector<std::string> arguments;
    const char* command; // the entry parsed, or null
    const char* reason;  // on failure
};

// What the parser makes of each command line: the table's own entry, or the
// reason naming what is wrong.
TEST(CommandLine, eachCommandLineFindsItsEntryOrItsReason) {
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
        tOptions options;
        std::string reason;
        const bool parsed = nCommandLine::parseOptions(c.arguments, kTable, options, reason);
        const std::string line = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(reason, c.reason) << line;
        EXPECT_EQ(parsed, *c.reason == '\0') << line;
        if (c.command != nullptr) {
            ASSERT_NE(options.command, nullptr) << line;
            EXPECT_EQ(options.command, kTable.find(c.command)) << line;
        } else {
            EXPECT_EQ(options.command, nullptr) << line;
        }
    }
}

// The entry found is the one whose handler runs: nothing falls through to
// another command.
TEST(CommandLine, theParsedEntryRunsItsOwnHandler) {
    tOptions options;
    std::string reason;
    ASSERT_TRUE(nCommandLine::parseOptions({"info", "x"}, kTable, options, reason));
    EXPECT_EQ(options.command->handler(options), 12);
    EXPECT_EQ(kTable.find("nothing"), nullptr);
}

// Each command's usage and help line, continuation lines under the first.
TEST(CommandLine, helpListsEveryCommandOfTheTable) {
    const std::string help = nCommandLine::helpText(kTable);
    EXPECT_NE(help.find("\n  list [MFG DEVICE]  lists\n                     the modules\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  info NAME          one module\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\n  help               this text\n"), std::string::npos) << help;
}

} // namespace
