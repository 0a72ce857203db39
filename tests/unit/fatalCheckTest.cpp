// SPDX-License-Identifier: MIT
#include "quarks/debugOutput.h"
#include "quarks/synchronization.h"
#include "quarks/tStatus.h"
#include "tests/unit/simulatedTest.h"

#include "qvdorvaxu.h"

using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using ::testing::HasSubstr;

// Runs calls that must stop the program and matches what the dying process wrote to its error
// stream. EXPECT_DEATH runs its statement in a child process, so the test itself carries on after
// each stop and its own records, locks and captured output are untouched by it. The expected text
// holds the condition as spelled in the checking source, so respelling a condition there breaks
// the match here.
class FatalCheck : public tDeathTest {};

TEST_F(FatalCheck, recordFunctionsStopOnMissingRecordOrNames) {
    tStatus status;
    // The other arguments are valid in each of these calls, so only the one null can set off a
    // check.
    EXPECT_DEATH(nQVBRIXS100_setStatus(nullptr, -1, "qvdorvaxu", "f", 1),
                 failedCheck("quarks/tStatus.cpp", "statusPtr != 0"));
    EXPECT_DEATH(nQVBRIXS100_setStatus(status, -1, nullptr, "f", 1),
                 failedCheck("quarks/tStatus.cpp", "componentName != 0"));
    EXPECT_DEATH(nQVBRIXS100_setStatus(status, -1, "qvdorvaxu", nullptr, 1),
                 failedCheck("quarks/tStatus.cpp", "fileName != 0"));
    // The record written to comes first and the one read from second. Each is left out in turn,
    // and the differing expressions tell the two apart.
    EXPECT_DEATH(nQVBRIXS100_assignStatus(nullptr, status),
                 failedCheck("quarks/tStatus.cpp", "statusPtr != 0"));
    EXPECT_DEATH(nQVBRIXS100_assignStatus(status, nullptr),
                 failedCheck("quarks/tStatus.cpp", "statusToAssignPtr != 0"));
    EXPECT_DEATH(nQVBRIXS100_isFatalStatus(nullptr),
                 failedCheck("quarks/tStatus.cpp", "statusPtr != 0"));
    EXPECT_DEATH(nQVBRIXS100_clearStatus(nullptr),
                 failedCheck("quarks/tStatus.cpp", "statusPtr != 0"));
}

TEST_F(FatalCheck, locksStopOnMissingRecordThenMissingLock) {
    tStatus status;
    nQVBRIXS100_tMutex mutex{};
    nQVBRIXS100_tCriticalSection section{};
    // The status record is checked first.
    EXPECT_DEATH(nQVBRIXS100_constructMutex(nullptr, nullptr),
                 failedCheck("quarks/synchronization.cpp", "statusPtr != NULL"));
    // The lock is as null as in the call before, but now a record is given, so the lock's own
    // check is the one that fires.
    EXPECT_DEATH(nQVBRIXS100_constructMutex(nullptr, status),
                 failedCheck("quarks/synchronization.cpp", "mutex != NULL"));
    // This mutex was never constructed. That does not matter, as the missing record stops the call
    // first.
    EXPECT_DEATH(nQVBRIXS100_acquireMutex(&mutex, nullptr),
                 failedCheck("quarks/synchronization.cpp", "statusPtr != NULL"));
    EXPECT_DEATH(nQVBRIXS100_acquireMutex(nullptr, status),
                 failedCheck("quarks/synchronization.cpp", "mutex != NULL"));
    EXPECT_DEATH(nQVBRIXS100_releaseMutex(nullptr),
                 failedCheck("quarks/synchronization.cpp", "mutex != NULL"));
    EXPECT_DEATH(nQVBRIXS100_constructCriticalSection(&section, nullptr),
                 failedCheck("quarks/synchronization.cpp", "statusPtr != NULL"));
    // A missing critical section is also reported as "mutex", the name used in the checked
    // condition.
    EXPECT_DEATH(nQVBRIXS100_acquireCriticalSection(nullptr, status),
                 failedCheck("quarks/synchronization.cpp", "mutex != NULL"));
    EXPECT_DEATH(nQVBRIXS100_releaseCriticalSection(nullptr),
                 failedCheck("quarks/synchronization.cpp", "mutex != NULL"));
}

TEST_F(FatalCheck, aMutexWaitThatTimesOutIsADebugException) {
    tStatus status;
    nQVBRIXS100_tMutex mutex{};
    nQVBRIXS100_constructMutex(&mutex, status);
    // Makes the next wait return the timeout result. It must be set before EXPECT_DEATH so that
    // the child process has it too.
    nSimulation::injectFailure(nSimulation::tOperation::waitForMutex, 1,
                               static_cast<std::uint32_t>(nPlatform::tWaitResult::timedOut));
    EXPECT_DEATH(nQVBRIXS100_acquireMutex(&mutex, status),
                 ::testing::AllOf(
                     HasSubstr("[quarks/synchronization.cpp:"),
                     HasSubstr("] Debug exception\n"
                               "WaitForSingleObject with INFINITE wait returned WAIT_TIMEOUT.\n")));
    // Only the child tried to acquire, so here the mutex is constructed but not held.
    nQVBRIXS100_destructMutex(&mutex);
}

TEST_F(FatalCheck, explainedCheckShowsItsPositionThenItsExplanation) {
    const auto check = [](int value) {
        nQVBRIXS100_assertExplained(value == 0, "value was %d\n", value);
    };
    // Must stay exactly two lines below the check, whose line number it computes.
    const std::string line = std::to_string(__LINE__ - 2);
    EXPECT_DEATH(check(7), HasSubstr("[tests/unit/fatalCheckTest.cpp:" + line +
                                     "] Assert failed (value == 0)\nvalue was 7\n"));
    check(0); // a check that holds does nothing
    // The child's output does not reach this process, so anything found here would come from the
    // check that held.
    EXPECT_EQ(nSimulation::takeDebugOutput(), "");
}

TEST_F(FatalCheck, debugExceptionShowsPositionThenMessage) {
    // The message has a percent sign and no arguments, so it must be written as it stands and not
    // used as a format.
    const auto fail = [] { nQVBRIXS100_debugException("100% broken\n"); };
    const std::string line = std::to_string(__LINE__ - 1);
    EXPECT_DEATH(fail(), HasSubstr("[tests/unit/fatalCheckTest.cpp:" + line +
                                   "] Debug exception\n100% broken\n"));
}

TEST_F(FatalCheck, hostExportsGivenNoRecordStop) {
    unsigned count = 0;
    // The expected file is that of the record functions, not of the export: the stop comes from
    // the check there.
    EXPECT_DEATH(qvPeripheralModule_GetCount_NoCache("a", "b", &count, nullptr),
                 failedCheck("quarks/tStatus.cpp", "statusPtr != 0"));
}
