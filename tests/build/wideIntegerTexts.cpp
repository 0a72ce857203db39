// SPDX-License-Identifier: MIT
// Must not compile: the number texts of the module record take integers of
// at most 32 bits, and say so.
#include "source/tDeviceInfo.h"

#include <cstdint>

auto hexTextOfWideInteger(const std::uint64_t& value) {
    return nQVDORVAX_1_3::toHexString(value);
}

auto decimalTextOfWideInteger(const std::uint64_t& value) {
    return nQVDORVAX_1_3::toDecimalString(value);
}
