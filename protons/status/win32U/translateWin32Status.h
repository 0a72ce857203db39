// SPDX-License-Identifier: MIT
// Windows error numbers into status codes.
#ifndef QVDORVAXU_PROTONS_STATUS_WIN32U_TRANSLATEWIN32STATUS_H
#define QVDORVAXU_PROTONS_STATUS_WIN32U_TRANSLATEWIN32STATUS_H

#include "quarks/tStatus.h"

#include <cstdint>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Traces the translation and sets its code into the status with the caller's
// file and line, under the usual precedence (an error already there stays).
// A number the table does not hold becomes kStatusHardwareFault.
void translateOSToPALStatus(std::uint32_t win32Status, tStatus& status, const char* fileName,
                            std::int32_t lineNumber) noexcept;

// For a call that failed: translates as above, and when the number gives no
// error (0, 997, or a stale number of an earlier call), sets the table's
// default kStatusHardwareFault with the same position. A failure is never
// left looking like success.
void translateOSFailure(std::uint32_t win32Status, tStatus& status, const char* fileName,
                        std::int32_t lineNumber) noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
