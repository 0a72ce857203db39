// SPDX-License-Identifier: MIT
// Matches what a failed fatal check shows on the debugger output.
#ifndef QVDORVAXU_TESTS_UNIT_FAILEDCHECK_H
#define QVDORVAXU_TESTS_UNIT_FAILEDCHECK_H

#include <gmock/gmock.h>

#include <string>

// What a failed fatal check shows on the debugger output: its assertion line
// with the checking file (its line is the check's own), then the rest.
inline ::testing::Matcher<const std::string&> failedCheck(const std::string& fileName,
                                                          const std::string& expression,
                                                          const std::string& then = "") {
    return ::testing::AllOf(::testing::HasSubstr("[" + fileName + ":"),
                            ::testing::HasSubstr("] Assert failed (" + expression + ")\n" + then));
}

#endif
