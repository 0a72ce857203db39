// SPDX-License-Identifier: MIT
#include "quarks/memory.h"
#include "quarks/tStatus.h"
#include "tests/unit/simulatedTest.h"

#include <array>
#include <cstdint>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

// Differs from the values the tests write, so a stray write changes a byte that is compared.
constexpr unsigned char kGuard = 0x11;
// Leaves guard bytes in front. Of the 80 bytes 72 remain, so size must not exceed 72 in
// expectedBuffer.
constexpr std::size_t kStart = 8;

using tBuffer = std::array<unsigned char, 80>;

// A buffer of guard bytes with `size` bytes from kStart set to `value`.
tBuffer expectedBuffer(unsigned char value, std::size_t size) {
    tBuffer buffer;
    buffer.fill(kGuard);
    // With size 0 the loop does nothing, which makes expectedBuffer(0, 0) the untouched buffer the
    // tests start from.
    for (std::size_t i = kStart; i < kStart + size; ++i) {
        buffer[i] = value;
    }
    return buffer;
}

} // namespace

TEST(SetMemory, setsExactlyTheSizeBytesAndReturnsTheBuffer) {
    struct tCase {
        unsigned char value;
        std::uint32_t size;
    };
    // 64 leaves 8 guard bytes behind the range; 72 runs exactly to the buffer's end.
    const tCase cases[] = {{0x00, 0}, {0x00, 1}, {0x5A, 7}, {0xFF, 64}, {0x80, 72}};
    for (const tCase& c : cases) {
        tStatus status;
        tBuffer buffer = expectedBuffer(0, 0);
        void* result = nQVBRIXS100_setMemory(buffer.data() + kStart, c.value, c.size, status);
        EXPECT_EQ(result, buffer.data() + kStart) << "size " << c.size;
        EXPECT_EQ(buffer, expectedBuffer(c.value, c.size)) << "size " << c.size;
        EXPECT_TRUE(status.isSuccess());
    }
}

TEST(SetMemory, writesOnAWarningButNotOnAnError) {
    struct tCase {
        std::int32_t code;
        bool writes;
    };
    // The status is set before the call: a warning lets the 16 bytes be written, an error leaves
    // the guards.
    for (const tCase& c : {tCase{kStatusIOPending, true}, tCase{kStatusMemoryFull, false}}) {
        tStatus status;
        QV_SET_STATUS(status, c.code);
        tBuffer buffer = expectedBuffer(0, 0);
        void* result = nQVBRIXS100_setMemory(buffer.data() + kStart, 0xC3, 16, status);
        // The pointer comes back even when nothing was written.
        EXPECT_EQ(result, buffer.data() + kStart) << c.code;
        EXPECT_EQ(buffer, expectedBuffer(0xC3, c.writes ? 16 : 0)) << c.code;
        // The call must not replace the code it was given.
        EXPECT_EQ(status.getCode(), c.code);
    }
}

class SetMemoryDeathTest : public tDeathTest {};

TEST_F(SetMemoryDeathTest, stopsOnAMissingStatusThenOnAMissingBuffer) {
    unsigned char byte = 0;
    tStatus status;
    EXPECT_DEATH(nQVBRIXS100_setMemory(&byte, 0, 1, nullptr),
                 failedCheck("quarks/memory.cpp", "statusPtr != 0"));
    // With both missing the status is the one named, which fixes the order of the checks.
    EXPECT_DEATH(nQVBRIXS100_setMemory(nullptr, 0, 1, nullptr),
                 failedCheck("quarks/memory.cpp", "statusPtr != 0"));
    // Size 0 does not excuse a missing buffer.
    EXPECT_DEATH(nQVBRIXS100_setMemory(nullptr, 0, 0, status),
                 failedCheck("quarks/memory.cpp", "bufferPtr != NULL"));
    // Checked whatever the status holds.
    QV_SET_STATUS(status, kStatusSoftwareFault);
    EXPECT_DEATH(nQVBRIXS100_setMemory(nullptr, 0, 4, status),
                 failedCheck("quarks/memory.cpp", "bufferPtr != NULL"));
}
