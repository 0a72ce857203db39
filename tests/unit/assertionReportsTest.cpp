// SPDX-License-Identifier: MIT
#include "trace/assertionReports.h"
#include "tests/unit/traceAtProcess.h"

#include <string>

using ::testing::HasSubstr;

// Runs the REQUIRE macros and reportAssertion and compares what they write with the exact text
// expected. Where the program goes on, the text is read back through capture; where it stops, the
// check runs as a death test in a child process and its error output is matched. Expected prefixes
// hold the check's line number, so each is worked out from __LINE__ next to the check.
class AssertionReport : public tProcessTraceTest {};

TEST_F(AssertionReport, aCheckThatHoldsWritesNothing) {
    REQUIRE(1 + 1 == 2);
    REQUIRE_EXPLAINED(true, "never shown");
    EXPECT_TRUE(capture.takePieces().empty());
}

TEST_F(AssertionReport, aWarningIsReportedAndTheProgramGoesOn) {
    const std::uint32_t here = __LINE__ + 1;
    QV_REQUIRE_IN("warning", 2 < 1, nullptr);
    EXPECT_EQ(capture.takeText(), expectedPrefix("assertionReportsTest.cpp", here) +
                                      "ASSERTION WARNING: REQUIRE (2 < 1)\n");
}

TEST_F(AssertionReport, leadInByCategory) {
    using nQVDORVAX_1_3::nQVBRIX000::reportAssertion;
    // Only "default" and "warning" have a lead-in of their own; another category is shown in
    // parentheses as given.
    const std::pair<const char*, const char*> cases[] = {
        {"default", "ASSERTION FAILED: m"},
        {"warning", "ASSERTION WARNING: m"},
        {"hardware", "ASSERTION FAILED (hardware): m"},
        {"Default", "ASSERTION FAILED (Default): m"}, // categories compare exactly
    };
    for (const auto& c : cases) {
        // This call returns even for a failing category, or the loop would end at its first row.
        reportAssertion(c.first, "qvdorvaxu", 12, "trace/x.cpp", "m");
        EXPECT_EQ(capture.takeText(), expectedPrefix("x.cpp", 12) + c.second + "\n") << c.first;
    }
}

class AssertionStop : public tDeathTest {};

TEST_F(AssertionStop, aFailedCheckIsReportedThenStops) {
    const auto check = [] { REQUIRE(!(1 == 1)); };
    // REQUIRE reports the line it is written on, not that of the call to check(), so the lambda
    // must stay on the single line directly above.
    const std::uint32_t here = __LINE__ - 1;
    EXPECT_DEATH(check(), HasSubstr(expectedPrefix("assertionReportsTest.cpp", here) +
                                    "ASSERTION FAILED: REQUIRE (!(1 == 1))\n"));
}

TEST_F(AssertionStop, otherCategoriesStopUnderTheirName) {
    const auto check = [] { QV_REQUIRE_IN("custom", false, nullptr); };
    EXPECT_DEATH(check(), HasSubstr("ASSERTION FAILED (custom): REQUIRE (false)\n"));
}

TEST_F(AssertionStop, theExplanationLineFollowsTheReport) {
    const auto check = [] { REQUIRE_EXPLAINED(sizeof(long long) < 4, "why it failed"); };
    const std::uint32_t here = __LINE__ - 1;
    const std::string prefix = expectedPrefix("assertionReportsTest.cpp", here);
    // The explanation is a trace line of its own and repeats the prefix of the report.
    EXPECT_DEATH(check(), HasSubstr(prefix + "ASSERTION FAILED: REQUIRE (sizeof(long long) < 4)\n" +
                                    prefix + "why it failed\n"));
}

TEST_F(AssertionStop, aDisabledTraceStillStops) {
    const auto check = [] {
        // Runs in the child process only, so the trace of the test program itself stays enabled.
        nQVDORVAX_1_3::nQVBRIX000::getTrace().setEnabled(false);
        REQUIRE(false);
    };
    EXPECT_EXIT(
        check(), [](int status) { return status != 0; }, ::testing::Not(HasSubstr("ASSERTION")));
}
