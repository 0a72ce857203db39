// SPDX-License-Identifier: MIT
// Time amounts between seven units, the system clock's interval, and the
// time since system start in clock intervals. None of them sets the status.
#ifndef QVDORVAXU_QUARKS_TIME_H
#define QVDORVAXU_QUARKS_TIME_H

#include "qvdorvaxu.h"

#include <cstdint>

enum nQVBRIXS100_tTimeUnit : std::int32_t {
    nQVBRIXS100_kPicoseconds = 0,
    nQVBRIXS100_kNanoseconds = 1,
    nQVBRIXS100_kMicroseconds = 2,
    nQVBRIXS100_kMilliseconds = 3,
    nQVBRIXS100_kSeconds = 4,
    nQVBRIXS100_kMinutes = 5,
    nQVBRIXS100_kHours = 6,
};

// Steps one unit at a time, dropping each step's remainder; the amount
// unchanged when the status is fatal. Units outside 0 to 6 are fatal checks.
std::uint64_t nQVBRIXS100_convertTime(std::uint64_t amount, nQVBRIXS100_tTimeUnit convertFrom,
                                      nQVBRIXS100_tTimeUnit convertTo,
                                      nQVBRIXS100_tStatus* statusPtr) noexcept;
// The clock interval in the unit; 0 when the status is fatal.
std::uint64_t nQVBRIXS100_getClockResolution(nQVBRIXS100_tTimeUnit unit,
                                             nQVBRIXS100_tStatus* statusPtr) noexcept;
// Clock intervals since system start, rounded up; 0 when the status is fatal.
std::uint64_t nQVBRIXS100_getClockTicks(nQVBRIXS100_tStatus* statusPtr) noexcept;

#endif
