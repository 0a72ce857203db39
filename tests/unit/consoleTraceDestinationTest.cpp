// SPDX-License-Identifier: MIT
#include "tests/unit/simulatedTest.h"
#include "trace/tConsoleTraceDestination.h"

#include <cstring>
#include <string>

using nQVDORVAX_1_3::nQVBRIX000::getConsoleTraceDestination;
using nQVDORVAX_1_3::nQVBRIX000::tConsoleTraceDestination;

// Checks the console trace destination on the simulated platform: written text must reach the
// debugger output unchanged, and the option text must fit the caller's buffer. Each output check
// takes what was written since the last one.
class ConsoleTraceDestination : public tSimulatedTest {
protected:
    tConsoleTraceDestination& console = getConsoleTraceDestination();
};

TEST_F(ConsoleTraceDestination, writesToTheDebuggerOutput) {
    // The percent sign shows that the text is not used as a format.
    console.write("100% of a piece\n");
    EXPECT_EQ(nSimulation::takeDebugOutput(), "100% of a piece\n");
    // The count is an upper limit: 1000 still stops at the text's end, after six characters.
    const std::pair<std::uint32_t, const char*> counts[] = {
        {0, ""}, {3, "abc"}, {6, "abcdef"}, {1000, "abcdef"}};
    for (const auto& c : counts) {
        console.writeCount("abcdef", c.first);
        EXPECT_EQ(nSimulation::takeDebugOutput(), c.second) << c.first;
    }
    EXPECT_STREQ(console.getName(), "nQVBRIXS100_printf");
    EXPECT_TRUE(console.activate());
}

TEST_F(ConsoleTraceDestination, optionTextWithItsRequiredSize) {
    std::uint32_t required = 0;
    // Without a buffer the size is still reported: 19 characters and the NUL make 20.
    EXPECT_EQ(console.getOptions(nullptr, 64, &required), nullptr);
    EXPECT_EQ(required, 20u);

    struct tCase {
        std::uint32_t size;
        const char* text;       // what the buffer then holds
        std::uint32_t resultAt; // position of the result in the buffer
    };
    // Cut text keeps its NUL inside the size, and the result is the buffer's end: size 10 holds 9
    // characters and gives 10. Text that fits gives its NUL's position, 19.
    const tCase cases[] = {{10, " --destin", 10},
                           {19, " --destination bri", 19},
                           {20, " --destination brix", 19},
                           {32, " --destination brix", 19}};
    for (const tCase& c : cases) {
        char buffer[40];
        std::memset(buffer, '#', sizeof buffer);
        required = 0;
        char* result = console.getOptions(buffer, c.size, &required);
        EXPECT_STREQ(buffer, c.text) << c.size;
        EXPECT_EQ(result, buffer + c.resultAt) << c.size;
        EXPECT_EQ(required, 20u);
        EXPECT_EQ(buffer[c.size], '#') << "written past the buffer of " << c.size;
    }

    char untouched[4] = {'#', '#', '#', '#'};
    // With size 0 not even a NUL is written, and the required size may be null.
    console.getOptions(untouched, 0, nullptr);
    EXPECT_EQ(std::string(untouched, 4), "####");
}
