// SPDX-License-Identifier: MIT
// The library's lower layer on the real operating-system calls, under Wine.
#include "quarks/debugOutput.h"
#include "quarks/synchronization.h"
#include "quarks/tMutex.h"
#include "quarks/tMutexGuard.h"
#include "quarks/tStatus.h"
#include "tests/unit/failedCheck.h"
#include "tests/unit/guardedScopes.h"
#include "tests/win32/debugOutputCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using nQVDORVAX_1_3::nQVBRIX000::tMutex;
using nQVDORVAX_1_3::nQVBRIX000::tMutexGuard;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

// Exercises debug output, the fatal check, the mutex and the critical section as a caller would
// use them. Results are read from captured debugger output, from status objects and from what a
// second thread can do. The mutex tests build the mutex with a status of its own and go on with a
// separate one, so a set-up error can't be mistaken for the behaviour under test.
TEST(RealDebugOutput, printfReachesTheDebuggerCutToItsBuffer) {
    nDebugOutput::tCapture capture;
    nQVBRIXS100_printf("CreateMutex failed in nQVBRIXS100_constructMutex with OS status %u\n", 8u);
    EXPECT_EQ(capture.take(),
              "CreateMutex failed in nQVBRIXS100_constructMutex with OS status 8\n");
    // 2000 characters go in and 1023 come out, with no error expected for the part cut off.
    nQVBRIXS100_printf("%s", std::string(2000, 'y').c_str());
    EXPECT_EQ(capture.take(), std::string(1023, 'y'));
    // C99 formatting on every target, 64-bit values included.
    nQVBRIXS100_printf("%llu %zu", 18446744073709551615ull, sizeof(void*));
    // The first number is 2^64 - 1, which a 32-bit conversion would cut. The pointer size is
    // computed because it is 4 or 8 depending on the target.
    EXPECT_EQ(capture.take(), "18446744073709551615 " + std::to_string(sizeof(void*)));
}

TEST(RealFatalCheck, reportsOnTheDebuggerOutputThenEndsTheProcess) {
    // This style runs the test binary afresh for the dying child, instead of continuing from a
    // copy of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's standard error, and the capture is created inside
    // the statement so that it exists in the child. The null status pointer is what fails the
    // check.
    EXPECT_DEATH(
        {
            nDebugOutput::tCapture echo(true);
            nQVBRIXS100_setStatus(nullptr, -1, "qvdorvaxu", "f", 1);
        },
        failedCheck("quarks/tStatus.cpp", "statusPtr != 0"));
}

TEST(RealMutex, guardsSerialiseTwoThreads) {
    tStatus setup;
    tMutex mutex(setup);
    ASSERT_TRUE(setup.isSuccess());
    expectGuardedScopesOneAfterTheOther(mutex);
}

TEST(RealMutex, abandonedMutexIsReportedAndGivenBack) {
    tStatus setup;
    tMutex mutex(setup);
    // A thread that ends while holding the mutex abandons it.
    std::thread owner([&] {
        tStatus status;
        EXPECT_TRUE(mutex.acquire(status));
    });
    // Joining first makes sure the owner has ended, so the acquire below meets an abandoned mutex
    // and not one still held.
    owner.join();

    tStatus status;
    // Windows gives ownership to the waiter even when it reports abandonment. As acquire answers
    // false here, the caller won't release, so acquire must give the mutex back itself.
    EXPECT_FALSE(mutex.acquire(status));
    EXPECT_EQ(status.getCode(), kStatusWaitFailed);
    EXPECT_STREQ(status.getFileName(), "quarks/synchronization.cpp");

    // Given back: another thread can take it now without waiting for ever.
    std::atomic<bool> acquired{false};
    // A second thread is needed because a Windows mutex can be taken again by the thread that owns
    // it, which would hide a missing release.
    std::thread next([&] {
        tStatus nextStatus;
        acquired = mutex.acquire(nextStatus);
        // Without this release the thread would end as owner and abandon the mutex again.
        if (acquired) {
            mutex.release();
        }
    });
    next.join();
    EXPECT_TRUE(acquired.load());
}

TEST(RealCriticalSection, lifetime) {
    tStatus status;
    nQVBRIXS100_tCriticalSection section{};
    // The one status runs through construction and acquisition and is checked at the end. The
    // assertion on the flag keeps a failed construction from reaching the acquire.
    nQVBRIXS100_constructCriticalSection(&section, status);
    ASSERT_TRUE(section.initialized);
    EXPECT_TRUE(nQVBRIXS100_acquireCriticalSection(&section, status));
    nQVBRIXS100_releaseCriticalSection(&section);
    nQVBRIXS100_destructCriticalSection(&section);
    EXPECT_TRUE(status.isSuccess());
}
