// SPDX-License-Identifier: MIT
#include "quarks/tGUID.h"
#include "source/peripheralModuleClass.h"
#include "tests/unit/simulatedTest.h"

#include <array>
#include <cstring>

using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::nQVBRIX000::isEqualGUID;

namespace {

using tBytes = std::array<unsigned char, 16>;

// Compares GUIDs through their sixteen bytes in memory. This helper and its inverse copy a GUID
// out to an array and back, which lets the tests check the stored layout, build an equal GUID at
// another address and change single bits. Both directions rely on the structure being plain data
// of sixteen bytes.
tBytes bytesOf(const nQVBRIXS100_tGUID& guid) {
    tBytes bytes;
    std::memcpy(bytes.data(), &guid, bytes.size());
    return bytes;
}

nQVBRIXS100_tGUID guidOf(const tBytes& bytes) {
    nQVBRIXS100_tGUID guid;
    std::memcpy(&guid, bytes.data(), bytes.size());
    return guid;
}

} // namespace

TEST(Guid, peripheralModuleClassHasTheWindowsByteLayout) {
    const tBytes expected = {0xAF, 0x3A, 0x04, 0x5C, 0xD6, 0x55, 0xC5, 0xE9,
                             0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE};
    // Memory is compared, not fields, so field order, padding and byte order all count.
    EXPECT_EQ(bytesOf(kPeripheralModuleInterfaceClass), expected);
}

TEST(Guid, equalExactlyWhenAllSixteenBytesAgree) {
    const nQVBRIXS100_tGUID original = kPeripheralModuleInterfaceClass;
    // A separate object with the same bytes, so a comparison of mere addresses would fail below.
    const nQVBRIXS100_tGUID copy = guidOf(bytesOf(original));
    EXPECT_TRUE(isEqualGUID(&original, &original));
    EXPECT_TRUE(isEqualGUID(&original, &copy));

    // Any one bit of any byte makes them differ, in either order.
    for (std::size_t position = 0; position < 16; ++position) {
        // The lowest and the highest bit of each byte: 16 x 2 = 32 changed GUIDs.
        for (const unsigned bit : {0x01u, 0x80u}) {
            // Starts from the original again each time, so exactly one bit differs.
            tBytes bytes = bytesOf(original);
            bytes[position] = static_cast<unsigned char>(bytes[position] ^ bit);
            const nQVBRIXS100_tGUID changed = guidOf(bytes);
            EXPECT_FALSE(isEqualGUID(&original, &changed)) << "byte " << position;
            EXPECT_FALSE(isEqualGUID(&changed, &original)) << "byte " << position;
        }
    }

    const nQVBRIXS100_tGUID null{};
    const nQVBRIXS100_tGUID alsoNull = guidOf(tBytes{});
    EXPECT_TRUE(isEqualGUID(&null, &alsoNull));
    EXPECT_FALSE(isEqualGUID(&original, &null));
}

class GuidDeathTest : public tDeathTest {};

TEST_F(GuidDeathTest, stopsOnAMissingGuidFirstOneFirst) {
    const nQVBRIXS100_tGUID guid = kPeripheralModuleInterfaceClass;
    EXPECT_DEATH(isEqualGUID(nullptr, &guid), failedCheck("quarks/tGUID.cpp", "guid1 != 0"));
    EXPECT_DEATH(isEqualGUID(&guid, nullptr), failedCheck("quarks/tGUID.cpp", "guid2 != 0"));
    // With both missing, the report names the first, which fixes the order of the checks.
    EXPECT_DEATH(isEqualGUID(nullptr, nullptr), failedCheck("quarks/tGUID.cpp", "guid1 != 0"));
}
