// SPDX-License-Identifier: MIT
#include "quarks/tDevice.h"
#include "quarks/tStatus.h"
#include "tests/unit/simulatedTest.h"

#include <array>
#include <cstring>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

using tBytes = std::array<unsigned char, sizeof(nQVBRIXS100_tDevice)>;

// Checks how a device record is initialized by comparing raw bytes: a record is filled with a
// marker, initialized under a chosen status, and compared byte for byte with the expected image.
// Copying into an array includes any padding, which a comparison by members would miss. A success
// or a warning lets the record be cleared, an error stops short of that, and missing arguments end
// the process in a named check.
tBytes bytesOf(const nQVBRIXS100_tDevice& device) {
    tBytes bytes;
    std::memcpy(bytes.data(), &device, bytes.size());
    return bytes;
}

// No byte of the marker is zero, so a zero found later must have been written by the
// initialization.
nQVBRIXS100_tDevice filledDevice() {
    nQVBRIXS100_tDevice device;
    std::memset(&device, 0xA5, sizeof device);
    return device;
}

} // namespace

TEST(DeviceRecord, initializingZeroFillsTheWholeRecordWhileTheStatusHoldsNoError) {
    struct tCase {
        const char* name;
        std::int32_t code; // held by the status beforehand
    };
    for (const tCase& c : {tCase{"success", kStatusSuccess}, tCase{"warning", kStatusIOPending}}) {
        tStatus status;
        QV_SET_STATUS(status, c.code);
        nQVBRIXS100_tDevice device = filledDevice();
        nQVBRIXS100_initializeDevice(&device, status);
        EXPECT_EQ(bytesOf(device), tBytes{}) << c.name;
        EXPECT_EQ(device.busType, nQVBRIXS100_kBusTypeNone) << c.name;
        // A warning survives the call: the code is not reset to success.
        EXPECT_EQ(status.getCode(), c.code) << c.name;
    }
}

TEST(DeviceRecord, anErrorInTheStatusLeavesAllButTheBusType) {
    tStatus status;
    QV_SET_STATUS(status, kStatusSoftwareFault);
    nQVBRIXS100_tDevice device = filledDevice();
    nQVBRIXS100_initializeDevice(&device, status);

    nQVBRIXS100_tDevice expected = filledDevice();
    // The bus type is cleared even under an error; the other bytes must still be 0xA5.
    expected.busType = 0;
    EXPECT_EQ(bytesOf(device), bytesOf(expected));
    EXPECT_EQ(status.getCode(), kStatusSoftwareFault);
}

// The check lets a missing record through when the status holds an error;
// it is then left alone rather than written through a null pointer.
TEST(DeviceRecord, aMissingRecordIsAllowedWithAnErrorInTheStatus) {
    tStatus status;
    QV_SET_STATUS(status, kStatusMemoryFull);
    nQVBRIXS100_initializeDevice(nullptr, status);
    EXPECT_EQ(status.getCode(), kStatusMemoryFull);
    // No output means that no check reported the null record.
    EXPECT_EQ(nSimulation::takeDebugOutput(), "");
}

class DeviceRecordDeathTest : public tDeathTest {};

TEST_F(DeviceRecordDeathTest, stopsOnAMissingStatusThenOnAMissingRecord) {
    nQVBRIXS100_tDevice device{};
    EXPECT_DEATH(nQVBRIXS100_initializeDevice(&device, nullptr),
                 failedCheck("quarks/tDevice.cpp", "statusPtr != 0"));
    // With both missing, the status is the one reported, so it is checked before the record.
    EXPECT_DEATH(nQVBRIXS100_initializeDevice(nullptr, nullptr),
                 failedCheck("quarks/tDevice.cpp", "statusPtr != 0"));

    const std::string recordCheck = "nQVBRIXS100_isFatalStatus ( statusPtr ) || ( device != NULL )";
    const std::string explanation = "Attempt to pass null pointer as real object.\n";
    tStatus success;
    EXPECT_DEATH(nQVBRIXS100_initializeDevice(nullptr, success),
                 failedCheck("quarks/tDevice.cpp", recordCheck, explanation));
    // A warning is no error: the record is still needed.
    tStatus warning;
    QV_SET_STATUS(warning, kStatusIOPending);
    EXPECT_DEATH(nQVBRIXS100_initializeDevice(nullptr, warning),
                 failedCheck("quarks/tDevice.cpp", recordCheck, explanation));
}
