// SPDX-License-Identifier: MIT
#include "qvpxie/ntStatusOfError.h"

#include "platform/platform.h"

namespace nCapture {

namespace {

// Finds an NTSTATUS for a Windows error number by running the system's own conversion over
// candidate statuses until one yields that number. The table of named statuses is tried first,
// then two ranges of values in rising order. The same table serves the lookup of a status's name,
// so a status found only in the ranges has none.
struct tNamedStatus {
    std::uint32_t status;
    const char* name;
};

// The statuses drivers usually complete requests with, named first when the
// system turns them into the error.
constexpr tNamedStatus kUsual[] = {
    {0xC0000001u, "STATUS_UNSUCCESSFUL"},
    {0xC000000Du, "STATUS_INVALID_PARAMETER"},
    {0xC0000010u, "STATUS_INVALID_DEVICE_REQUEST"},
    {0xC0000011u, "STATUS_END_OF_FILE"},
    {0xC0000017u, "STATUS_NO_MEMORY"},
    {0xC0000022u, "STATUS_ACCESS_DENIED"},
    {0xC0000023u, "STATUS_BUFFER_TOO_SMALL"},
    {0xC0000034u, "STATUS_OBJECT_NAME_NOT_FOUND"},
    {0xC0000035u, "STATUS_OBJECT_NAME_COLLISION"},
    {0xC000009Au, "STATUS_INSUFFICIENT_RESOURCES"},
    {0xC00000A3u, "STATUS_DEVICE_NOT_READY"},
    {0xC00000B5u, "STATUS_IO_TIMEOUT"},
    {0xC00000BBu, "STATUS_NOT_SUPPORTED"},
    {0xC00000E5u, "STATUS_INTERNAL_ERROR"},
    {0xC0000185u, "STATUS_IO_DEVICE_ERROR"},
    {0xC00002B6u, "STATUS_DEVICE_REMOVED"},
    {0x80000005u, "STATUS_BUFFER_OVERFLOW"},
};

} // namespace

const char* ntStatusName(std::uint32_t status) noexcept {
    for (const tNamedStatus& usual : kUsual) {
        if (usual.status == status) {
            return usual.name;
        }
    }
    return nullptr;
}

// A search without a cache: an error that nothing maps to costs a conversion for each table entry
// and each value of both ranges, 2048 and 64 of them.
std::uint32_t ntStatusOfError(std::uint32_t error) noexcept {
    constexpr std::uint32_t kNoMapping = 317; // ERROR_MR_MID_NOT_FOUND
    // Where the system's NTSTATUS values lie, errors first.
    struct tRange {
        std::uint32_t first;
        std::uint32_t last;
    };
    static const tRange kRanges[] = {{0xC0000001u, 0xC0000800u}, {0x80000001u, 0x80000040u}};
    // Statuses the system cannot map share the number of "no mapping", so a search for it would
    // return an arbitrary one of them.
    if (error == 0 || error == kNoMapping) {
        return 0;
    }
    // Several statuses can give the same error; the first in table order wins.
    for (const tNamedStatus& usual : kUsual) {
        if (nPlatform::errorOfNtStatus(usual.status) == error) {
            return usual.status;
        }
    }
    for (const tRange& range : kRanges) {
        for (std::uint32_t status = range.first; status <= range.last; ++status) {
            if (nPlatform::errorOfNtStatus(status) == error) {
                return status;
            }
        }
    }
    return 0;
}

} // namespace nCapture
