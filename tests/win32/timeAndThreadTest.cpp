// SPDX-License-Identifier: MIT
// The clock and thread helpers on the real system calls, under Wine.
#include "quarks/tStatus.h"
#include "quarks/thread.h"
#include "quarks/time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include <windows.h>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

// Compares the library's clock and thread record with direct Windows calls. The clock test
// converts GetTickCount readings into ticks with this helper, rounding up, and brackets the
// library's reading between two of them. The thread test fills a record on two threads and
// compares the identifiers.
std::uint64_t ticksAt(std::uint32_t milliseconds, std::uint64_t resolution) {
    // Widened before multiplying, since 32 bits would overflow from 4295 ms on.
    const std::uint64_t nanoseconds = std::uint64_t{milliseconds} * 1000000u;
    // Rounds up: with a resolution of 15625000 ns, 1000 ms is exactly 64 ticks and 1001 ms gives
    // 65.
    return (nanoseconds + resolution - 1) / resolution;
}

} // namespace

TEST(RealClock, intervalIsTheSystemsAndTicksFollowTheTickCount) {
    tStatus status;
    const std::uint64_t resolution =
        nQVBRIXS100_getClockResolution(nQVBRIXS100_kNanoseconds, status);
    // An interval of 0 would stop every clock-tick reading.
    ASSERT_GT(resolution, 0u);
    DWORD adjustment = 0;
    DWORD increment = 0;
    BOOL disabled = FALSE;
    ASSERT_TRUE(GetSystemTimeAdjustment(&adjustment, &increment, &disabled));
    // Windows states the increment in units of 100 ns, so 156250 means 15625000 ns.
    EXPECT_EQ(resolution, std::uint64_t{increment} * 100u);

    // The two readings enclose the library's, so the tick may advance between calls without
    // failing the test.
    const DWORD before = GetTickCount();
    const std::uint64_t ticks = nQVBRIXS100_getClockTicks(status);
    const DWORD after = GetTickCount();
    EXPECT_TRUE(status.isSuccess());
    if (after >= before) { // not across the 49.7-day wrap
        EXPECT_GE(ticks, ticksAt(before, resolution));
        EXPECT_LE(ticks, ticksAt(after, resolution));
    }
}

TEST(RealThread, recordHoldsTheWindowsIdentifierAndPseudoHandle) {
    // The pseudo-handle is the same constant on every thread, so only the identifier can tell the
    // two records apart.
    const auto fill = [] {
        nQVBRIXS100_tThreadInfo info{};
        tStatus status;
        nQVBRIXS100_getThreadInfo(&info, status);
        EXPECT_EQ(info.threadId, GetCurrentThreadId());
        EXPECT_EQ(info.threadHandle, GetCurrentThread());
        EXPECT_TRUE(info.idValid && info.handleValid);
        return info.threadId;
    };
    const std::uint32_t mine = fill();
    // Starts equal to mine, so the last expectation fails if the worker never stores its
    // identifier.
    std::uint32_t other = mine;
    std::thread worker([&] { other = fill(); });
    worker.join();
    EXPECT_NE(other, mine);
}
