// SPDX-License-Identifier: MIT
// The 16-byte Windows identifier layout and its byte-wise equality.
#ifndef QVDORVAXU_QUARKS_TGUID_H
#define QVDORVAXU_QUARKS_TGUID_H

#include "platform/platform.h"

// A 32-bit number, two 16-bit numbers and 8 bytes, little-endian: the same
// record the platform boundary passes, so no conversion is ever needed.
using nQVBRIXS100_tGUID = nPlatform::tGuid;

static_assert(sizeof(nQVBRIXS100_tGUID) == 16, "a GUID is 16 bytes");

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// True when all 16 bytes agree. Both GUIDs must be given.
bool isEqualGUID(const nQVBRIXS100_tGUID* guid1, const nQVBRIXS100_tGUID* guid2) noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
