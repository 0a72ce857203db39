// SPDX-License-Identifier: MIT
#include "quarks/time.h"
#include "quarks/tStatus.h"
#include "tests/unit/simulatedTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

// Short names keep the tables below readable. The units rise from picoseconds to hours; the range
// checks and the loop over units both depend on that order.
constexpr nQVBRIXS100_tTimeUnit ps = nQVBRIXS100_kPicoseconds;
constexpr nQVBRIXS100_tTimeUnit ns = nQVBRIXS100_kNanoseconds;
constexpr nQVBRIXS100_tTimeUnit us = nQVBRIXS100_kMicroseconds;
constexpr nQVBRIXS100_tTimeUnit ms = nQVBRIXS100_kMilliseconds;
constexpr nQVBRIXS100_tTimeUnit s = nQVBRIXS100_kSeconds;
constexpr nQVBRIXS100_tTimeUnit min = nQVBRIXS100_kMinutes;
constexpr nQVBRIXS100_tTimeUnit h = nQVBRIXS100_kHours;

constexpr std::uint64_t kMaxAmount = std::numeric_limits<std::uint64_t>::max();

nQVBRIXS100_tTimeUnit unit(std::int32_t value) {
    // The cast lets a test pass a number that belongs to no unit, such as 7 or -1, to reach the
    // range checks.
    return static_cast<nQVBRIXS100_tTimeUnit>(value);
}

tStatus withCode(std::int32_t code) {
    // Starts from a fresh status, so the given code is the one thing set on it.
    tStatus status;
    QV_SET_STATUS(status, code);
    return status;
}

} // namespace

class Time : public tSimulatedTest {};

TEST_F(Time, convertsStepByStep) {
    struct tCase {
        std::uint64_t amount;
        nQVBRIXS100_tTimeUnit from;
        nQVBRIXS100_tTimeUnit to;
        std::uint64_t result;
    };
    // Each step between neighbouring units multiplies or divides by 1000 or 60, and a division
    // drops its remainder. 1999999 ns becomes 1999 us and then 1 ms. 2^63 s times 1000 is a
    // multiple of 2^64, so it wraps to 0. 307445 min is 18446700000000000000 ps, and one minute
    // more would pass 2^64.
    const tCase cases[] = {
        {1, h, ms, 3600000},
        {1, ms, ps, 1000000000},
        {1, h, ps, 3600000000000000},
        {1, us, ns, 1000},
        {1, min, s, 60},
        {2, h, min, 120},
        {59999, ms, min, 0}, // 59 seconds after the first step
        {1999999, ns, ms, 1},
        {3600000000000000, ps, h, 1},
        {3599999999999999, ps, h, 0},
        {119, s, min, 1},
        {7200, s, h, 2},
        {999, ps, ns, 0},
        {1000, ps, ns, 1},
        {kMaxAmount, ps, h, 5124}, // 2^64 - 1 ps is a little over 5124 h
        // Multiplication wraps modulo 2^64.
        {kMaxAmount, h, ps, 0u - 3600000000000000u},
        {std::uint64_t{1} << 63, s, ms, 0},
        {307445, min, ps, std::uint64_t{307445} * 60000000000000u}, // just below 2^64
    };
    for (const tCase& c : cases) {
        tStatus status;
        EXPECT_EQ(nQVBRIXS100_convertTime(c.amount, c.from, c.to, status), c.result)
            << c.amount << " from " << c.from << " to " << c.to;
        EXPECT_TRUE(status.isSuccess());
    }
}

TEST_F(Time, convertingToTheSameUnitKeepsTheAmount) {
    // Counts in a plain integer because an enumeration has no ++, and `unit` turns the number
    // back.
    for (std::int32_t u = ps; u <= h; ++u) {
        // The largest amount would change under any multiplication or lossy division, so it shows
        // that no step is taken. The three values need one common type for the braced list to
        // compile.
        for (const std::uint64_t amount : {std::uint64_t{0}, std::uint64_t{59999}, kMaxAmount}) {
            tStatus status;
            EXPECT_EQ(nQVBRIXS100_convertTime(amount, unit(u), unit(u), status), amount) << u;
        }
    }
}

TEST_F(Time, conversionIsSkippedOnAnErrorNotOnAWarning) {
    tStatus error = withCode(kStatusSoftwareFault);
    // The amount comes back as it went in, so a caller that ignores the status gets 5 and not the
    // 18000000 of a real conversion.
    EXPECT_EQ(nQVBRIXS100_convertTime(5, h, ms, error), 5u);
    EXPECT_EQ(error.getCode(), kStatusSoftwareFault);

    tStatus warning = withCode(kStatusIOPending);
    EXPECT_EQ(nQVBRIXS100_convertTime(5, h, ms, warning), 18000000u);
    EXPECT_EQ(warning.getCode(), kStatusIOPending);
}

TEST_F(Time, clockResolutionIsTheIntervalInTheUnit) {
    struct tCase {
        // The simulated interval is given in units of 100 ns: 156250 of them are 15625000 ns, or
        // 15.625 ms.
        std::uint32_t hundredNanoseconds;
        nQVBRIXS100_tTimeUnit unit;
        std::uint64_t result;
    };
    // The interval becomes nanoseconds first and is then converted, with remainders dropped:
    // 15.625 ms reads as 15 ms and as 0 s. In 32 bits, 0xFFFFFFFF * 100 would wrap to 4294967196
    // instead of giving 429496729500.
    const tCase cases[] = {
        {156250, ns, 15625000},
        {156250, ps, 15625000000},
        {156250, us, 15625},
        {156250, ms, 15},
        {156250, s, 0},
        {1, ns, 100},
        {1, us, 0},
        {0, ns, 0},
        // Widened before the multiplication by 100.
        {0xFFFFFFFFu, ns, 429496729500},
    };
    for (const tCase& c : cases) {
        // Set anew for each row, before the call that reads it.
        nSimulation::setClockInterval(c.hundredNanoseconds);
        tStatus status;
        EXPECT_EQ(nQVBRIXS100_getClockResolution(c.unit, status), c.result)
            << c.hundredNanoseconds << " in unit " << c.unit;
        EXPECT_TRUE(status.isSuccess());
    }
}

TEST_F(Time, clockTicksAreRoundedUp) {
    struct tCase {
        std::uint32_t hundredNanoseconds;
        std::uint32_t milliseconds;
        std::uint64_t ticks;
    };
    // The ticks are the milliseconds times 10000, divided by the interval and rounded up. 1000 ms
    // is 10000000 / 156250 = 64 exactly, 1001 ms is 64.064 and so 65, and 16 ms is 1.024 and so 2.
    // The product for the largest count is 42949672950000, which needs 64 bits.
    const tCase cases[] = {
        {156250, 1000, 64},
        {156250, 1001, 65},
        {156250, 0, 0},
        {156250, 1, 1},
        {156250, 15, 1},
        {156250, 16, 2},
        {156250, 0xFFFFFFFFu, 274877907}, // 274877906.88 intervals
        {10000, 7, 7},                    // one interval per millisecond
        {1, 1, 10000},
        {1, 0xFFFFFFFFu, 42949672950000},
    };
    for (const tCase& c : cases) {
        nSimulation::setClockInterval(c.hundredNanoseconds);
        nSimulation::setTickCount(c.milliseconds);
        tStatus status;
        EXPECT_EQ(nQVBRIXS100_getClockTicks(status), c.ticks)
            << c.milliseconds << " ms at " << c.hundredNanoseconds;
        EXPECT_TRUE(status.isSuccess());
    }
}

TEST_F(Time, aWarningDoesNotStopTheClock) {
    // No interval is set here; the expected 15625 us and 64 ticks rely on the simulation starting
    // each test at 156250 units.
    nSimulation::setTickCount(1000);
    tStatus status = withCode(kStatusIOPending);
    EXPECT_EQ(nQVBRIXS100_getClockResolution(us, status), 15625u);
    EXPECT_EQ(nQVBRIXS100_getClockTicks(status), 64u);
}

TEST_F(Time, anErrorGivesZeroWithoutAskingTheSystem) {
    tStatus status = withCode(kStatusMemoryFull);
    // Had it read the interval, the conversion would have handed it back unchanged.
    EXPECT_EQ(nQVBRIXS100_getClockResolution(ns, status), 0u);
    // A unit out of range is not looked at either, since no conversion is made.
    EXPECT_EQ(nQVBRIXS100_getClockResolution(unit(7), status), 0u);
    // Had it read the clock, an interval of 0 would have stopped the program.
    nSimulation::setClockInterval(0);
    // A non-zero count, so that the 0 expected next cannot be the honest answer of a clock at its
    // start.
    nSimulation::setTickCount(1000);
    EXPECT_EQ(nQVBRIXS100_getClockTicks(status), 0u);
    // One status has gone through all three calls, and none of them changed its code.
    EXPECT_EQ(status.getCode(), kStatusMemoryFull);
    // No failed check has reported anything, which confirms that the zero interval was never
    // examined.
    EXPECT_EQ(nSimulation::takeDebugOutput(), "");
}

class TimeDeath : public tDeathTest {};

TEST_F(TimeDeath, unitsOutOfRangeStopAfterNamingTheUnit) {
    // These conditions have to match the text that the failed check reports, so they change
    // together with the checks in quarks/time.cpp.
    const std::string fromCheck =
        "convertFrom >= nQVBRIXS100_kPicoseconds && convertFrom <= nQVBRIXS100_kHours";
    const std::string toCheck =
        "convertTo >= nQVBRIXS100_kPicoseconds && convertTo <= nQVBRIXS100_kHours";
    tStatus status;
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, unit(7), ms, status),
                 failedCheck("quarks/time.cpp", fromCheck, "Conversion unit is out of range (7)"));
    // The unit is reported as an unsigned 64-bit number, so -1 appears as 2^64 - 1.
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, unit(-1), ms, status),
                 failedCheck("quarks/time.cpp", fromCheck,
                             "Conversion unit is out of range (18446744073709551615)"));
    // The source unit is valid here, which lets the call get past the first check to the one on
    // the target unit.
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, ms, unit(7), status),
                 failedCheck("quarks/time.cpp", toCheck, "Conversion unit is out of range (7)"));
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, ms, unit(-1), status),
                 failedCheck("quarks/time.cpp", toCheck,
                             "Conversion unit is out of range (18446744073709551615)"));
    // The units are checked before the status is looked at.
    tStatus error = withCode(kStatusSoftwareFault);
    // With this error a valid conversion would just hand back the amount. Stopping shows that a
    // bad unit is reported even when no conversion would be made.
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, ms, unit(7), error),
                 failedCheck("quarks/time.cpp", toCheck, "Conversion unit is out of range (7)"));
    // A resolution asked in a unit out of range stops in the conversion.
    EXPECT_DEATH(nQVBRIXS100_getClockResolution(unit(-1), status),
                 failedCheck("quarks/time.cpp", toCheck,
                             "Conversion unit is out of range (18446744073709551615)"));
}

TEST_F(TimeDeath, aClockResolutionOfZeroStopsTheTicks) {
    // The interval is the divisor of the tick calculation, so 0 must stop the program before the
    // division.
    nSimulation::setClockInterval(0);
    nSimulation::setTickCount(1000);
    tStatus status;
    EXPECT_DEATH(nQVBRIXS100_getClockTicks(status),
                 failedCheck("quarks/time.cpp", "clockRes > 0", "System clock resolution is 0."));
}

TEST_F(TimeDeath, missingStatusStops) {
    // The three routines state this condition in the same words, so one expectation serves them
    // all.
    const auto stops = failedCheck("quarks/time.cpp", "statusPtr != 0");
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, ms, ns, nullptr), stops);
    // The status is checked before the units.
    EXPECT_DEATH(nQVBRIXS100_convertTime(1, unit(7), ns, nullptr), stops);
    // Both clock routines check the pointer themselves, with a unit that is in range and a clock
    // left as the simulation set it.
    EXPECT_DEATH(nQVBRIXS100_getClockResolution(ns, nullptr), stops);
    EXPECT_DEATH(nQVBRIXS100_getClockTicks(nullptr), stops);
}
