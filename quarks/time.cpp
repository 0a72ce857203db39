// SPDX-License-Identifier: MIT
#include "quarks/time.h"

#include "platform/platform.h"
#include "quarks/debugOutput.h"
#include "quarks/tStatus.h"

#include <cinttypes>

namespace {

// Factor between a unit and the next smaller one.
std::uint64_t stepFactor(std::int32_t largerUnit) noexcept {
    // The argument is the larger unit of the pair: minutes to seconds and hours to minutes take
    // 60, and the units up to seconds take 1000.
    return largerUnit >= nQVBRIXS100_kMinutes ? 60u : 1000u;
}

} // namespace

std::uint64_t nQVBRIXS100_convertTime(std::uint64_t amount, nQVBRIXS100_tTimeUnit convertFrom,
                                      nQVBRIXS100_tTimeUnit convertTo,
                                      nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    nQVBRIXS100_assertExplained(
        convertFrom >= nQVBRIXS100_kPicoseconds && convertFrom <= nQVBRIXS100_kHours,
        "Conversion unit is out of range (%" PRIu64 ")", static_cast<std::uint64_t>(convertFrom));
    nQVBRIXS100_assertExplained(
        convertTo >= nQVBRIXS100_kPicoseconds && convertTo <= nQVBRIXS100_kHours,
        "Conversion unit is out of range (%" PRIu64 ")", static_cast<std::uint64_t>(convertTo));
    // The checks above come first, so an out-of-range unit is caught even when the status is
    // already fatal.
    if (nQVBRIXS100_isFatalStatus(statusPtr)) {
        return amount;
    }
    // One unit at a time: each step down multiplies (modulo 2^64), each step
    // up divides and drops that step's remainder.
    std::int32_t unit = convertFrom;
    // At most one of the two loops runs, and neither does for equal units. Two hours to seconds: 2
    // * 60 = 120 minutes, then 120 * 60 = 7200.
    for (; unit > convertTo; --unit) {
        amount *= stepFactor(unit);
    }
    for (; unit < convertTo; ++unit) {
        // The larger unit of an upward step is the one being entered, hence unit + 1. 7199 seconds
        // to hours: 119 minutes, then 1 hour.
        amount /= stepFactor(unit + 1);
    }
    return amount;
}

std::uint64_t nQVBRIXS100_getClockResolution(nQVBRIXS100_tTimeUnit unit,
                                             nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    if (nQVBRIXS100_isFatalStatus(statusPtr)) {
        return 0;
    }
    const std::uint64_t nanoseconds =
        static_cast<std::uint64_t>(nPlatform::clockIntervalHundredNs()) * 100u;
    // A unit coarser than the interval gives 0: 15625000 ns is 15 in milliseconds but 0 in
    // seconds.
    return nQVBRIXS100_convertTime(nanoseconds, nQVBRIXS100_kNanoseconds, unit, statusPtr);
}

std::uint64_t nQVBRIXS100_getClockTicks(nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    if (nQVBRIXS100_isFatalStatus(statusPtr)) {
        return 0;
    }
    const std::uint64_t nanoseconds = nQVBRIXS100_convertTime(
        nPlatform::tickCount(), nQVBRIXS100_kMilliseconds, nQVBRIXS100_kNanoseconds, statusPtr);
    // Asked for in nanoseconds, the interval loses nothing to rounding and matches the unit of the
    // dividend.
    const std::uint64_t clockRes =
        nQVBRIXS100_getClockResolution(nQVBRIXS100_kNanoseconds, statusPtr);
    nQVBRIXS100_assertExplained(clockRes > 0, "System clock resolution is 0.");
    // Rounding up through the remainder avoids adding to nanoseconds, which could wrap. With an
    // interval of 15625000, 20000000 ns gives 1 plus a remainder, so 2.
    return nanoseconds / clockRes + (nanoseconds % clockRes != 0 ? 1u : 0u);
}
