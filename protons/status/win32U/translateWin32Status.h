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

// For a call that failed: translates as above, but when the number gives no
// error (0, 997, or a stale number of an earlier call), the table's default
// kStatusHardwareFault is traced and set instead. A failure is never left
// looking like success, in the status or in the trace.
void translateOSFailure(std::uint32_t win32Status, tStatus& status, const char* fileName,
                        std::int32_t lineNumber) noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
