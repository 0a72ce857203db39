// SPDX-License-Identifier: MIT
// The NTSTATUS a chassis description can name for a request that failed
// with a given Windows error number.
#ifndef QVDORVAXU_QVPXIE_NTSTATUSOFERROR_H
#define QVDORVAXU_QVPXIE_NTSTATUSOFERROR_H

#include <cstdint>

namespace nCapture {

// An NTSTATUS that the system turns into this error number: one of the
// statuses drivers usually complete requests with when it is one, else the
// lowest of error severity, else of warning severity; 0 when none is (the
// number of "no mapping" included). Whatever the system's table, a failure
// replayed with the answer leaves the same error number again.
std::uint32_t ntStatusOfError(std::uint32_t error) noexcept;

// "STATUS_IO_DEVICE_ERROR" for 0xC0000185: the name of one of the statuses
// drivers usually complete requests with; null for any other.
const char* ntStatusName(std::uint32_t status) noexcept;

} // namespace nCapture

#endif
