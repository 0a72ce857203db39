// SPDX-License-Identifier: MIT
#include "quarks/tGUID.h"

#include "quarks/debugOutput.h"

#include <cstring>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Compares two GUIDs by their raw bytes; the fields fill all 16 bytes, so no padding can make
// equal identifiers differ.
bool isEqualGUID(const nQVBRIXS100_tGUID* guid1, const nQVBRIXS100_tGUID* guid2) noexcept {
    nQVBRIXS100_assert(guid1 != 0);
    nQVBRIXS100_assert(guid2 != 0);
    return std::memcmp(guid1, guid2, sizeof(nQVBRIXS100_tGUID)) == 0;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
