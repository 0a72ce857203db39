// SPDX-License-Identifier: MIT
#include "protons/driver/win32U/tDeviceFinder.h"
#include "tests/unit/allocationFailure.h"
#include "tests/unit/deviceScenario.h"

#include <string>
#include <vector>

using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::nQVBRIX000::isEqualGUID;
using nQVDORVAX_1_3::nQVBRIX000::tArray;
using nQVDORVAX_1_3::nQVBRIX000::tDevice;
using nQVDORVAX_1_3::nQVBRIX000::tDeviceFinder;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;

namespace {

class DeviceFinder : public tDeviceTest {
protected:
    tArray<tDevice> find(tStatus& status, const char* filter = nullptr,
                         const nQVBRIXS100_tGUID& guid = kPeripheralModuleInterfaceClass) {
        tArray<tDevice> devices;
        tDeviceFinder().findDevices(filter, &guid, devices, status);
        return devices;
    }
    std::vector<std::string> messages() {
        std::vector<std::string> found;
        for (const std::string& piece : capture.takePieces()) {
            found.push_back(messageOf(piece));
        }
        return found;
    }
};

// Hardware identifiers and the device record they give.
struct tIdCase {
    const char* hardwareId;
    std::uint32_t busType;
    std::uint16_t vendorId, deviceId, subsystemVendorId, subsystemId;
    std::uint8_t revision;
};

} // namespace

TEST_F(DeviceFinder, noDeviceLeavesEverythingAsItWas) {
    tStatus status;
    EXPECT_TRUE(find(status).empty());
    EXPECT_TRUE(status.isSuccess());
    EXPECT_TRUE(capture.takePieces().empty());
}

TEST_F(DeviceFinder, twoDevicesGiveTwoDescriptorsInOrder) {
    nSimulation::addDevice(moduleDevice(0, "First module"));
    nSimulation::addDevice(moduleDevice(1, "Second module"));
    tStatus status;
    const tArray<tDevice> devices = find(status);
    ASSERT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].getPath(), modulePath(0));
    EXPECT_STREQ(devices[0].getDescription(), "First module");
    EXPECT_EQ(devices[devices.size() - 1].getPath(), modulePath(1));
    EXPECT_STREQ(devices[devices.size() - 1].getDescription(), "Second module");
    for (const tDevice& device : devices) {
        EXPECT_TRUE(isEqualGUID(&device.getInterfaceGuid(), &kPeripheralModuleInterfaceClass));
    }
    EXPECT_EQ(messages(), (std::vector<std::string>{"Device found: \n", "Device found: \n"}));
}

TEST_F(DeviceFinder, devicesAndInterfacesPairByIndex) {
    nSimulation::addDevice(moduleDevice(0));
    nSimulation::tSimulatedDevice withoutInterface = moduleDevice(1);
    withoutInterface.interfaces[0].enabled = false; // listed, but no interface
    nSimulation::addDevice(withoutInterface);
    nSimulation::addDevice(moduleDevice(2));
    tStatus status;
    const tArray<tDevice> devices = find(status);
    EXPECT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 2u);
    // The second device is paired with the second interface, the third
    // device's: the set has no third interface.
    EXPECT_EQ(devices[0].getPath(), modulePath(0));
    EXPECT_EQ(devices[devices.size() - 1].getPath(), modulePath(2));
    const std::vector<std::string> lines = messages();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "SetupDiEnumDeviceInterfacesA failed at index 2: 0x00000103\n");
}

TEST_F(DeviceFinder, hardwareIdentifierGivesTheRecord) {
    const tIdCase cases[] = {
        {"PCI\\VEN_ABCD&DEV_1234&SUBSYS_56789ABC&REV_02", 1, 0xABCD, 0x1234, 0x9ABC, 0x5678, 0x02},
        {"xyPCI\\VEN_abcd&DEV_00ff&REV_1f", 1, 0xABCD, 0x00FF, 0xFFFF, 0xFFFF, 0xFF},
        {"PCI\\VEN_ABCD", 1, 0xABCD, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF},
        {"PCI\\VEN_AB", 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF},
        {"PCI\\VEN_8086&DEV_1", 1, 0x8086, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF},
        {"PCI\\VEN_8086&SUBSYS_00010002&DEV_1234", 1, 0x8086, 0x1234, 0xFFFF, 0xFFFF, 0xFF},
        {"PCI\\VEN_ABCD&DEV_1234&SUBSYS_56789ABC", 1, 0xABCD, 0x1234, 0x9ABC, 0x5678, 0xFF},
        {"PCI\\VEN_ABCD&DEV_1234&SUBSYS_5678", 1, 0xABCD, 0x1234, 0xFFFF, 0xFFFF, 0xFF},
        {"ROOT\\QVSIM", 0, 0, 0, 0, 0, 0},
        {"pci\\ven_ABCD&DEV_1234", 0, 0, 0, 0, 0, 0},
    };
    for (const tIdCase& c : cases) {
        nSimulation::reset();
        nSimulation::tSimulatedDevice device = moduleDevice(0, "Module", c.hardwareId);
        if (c.busType == 0) {
            // Not a PCI identifier: bus number and address are never read.
            device.busNumber = nSimulation::failing(31);
            device.address = nSimulation::failing(31);
        }
        nSimulation::addDevice(device);
        tStatus status;
        const tArray<tDevice> devices = find(status);
        ASSERT_TRUE(status.isSuccess()) << c.hardwareId;
        ASSERT_EQ(devices.size(), 1u);
        const nQVBRIXS100_tDevice& record = devices[0].getDeviceRecord();
        EXPECT_EQ(record.busType, c.busType) << c.hardwareId;
        EXPECT_EQ(record.vendorId, c.vendorId) << c.hardwareId;
        EXPECT_EQ(record.deviceId, c.deviceId) << c.hardwareId;
        EXPECT_EQ(record.subsystemVendorId, c.subsystemVendorId) << c.hardwareId;
        EXPECT_EQ(record.subsystemId, c.subsystemId) << c.hardwareId;
        EXPECT_EQ(record.revision, c.revision) << c.hardwareId;
        EXPECT_EQ(record.bus, c.busType ? 3 : 0) << c.hardwareId;
        EXPECT_EQ(record.device, c.busType ? 5 : 0) << c.hardwareId;
        EXPECT_EQ(record.function, c.busType ? 3 : 0) << c.hardwareId;
    }
}

// The bus number's low byte, and the address's device (bits 16 to 23) and
// function (bits 0 to 7), with every other bit set around them.
TEST_F(DeviceFinder, busNumberAndAddressAtTheirLimits) {
    nSimulation::tSimulatedDevice device = moduleDevice(0, "Module", "PCI\\VEN_ABCD&DEV_1234");
    device.busNumber = nSimulation::number(0xFFFFFFFFu);
    device.address = nSimulation::number(0x12AB34CDu);
    nSimulation::addDevice(device);
    tStatus status;
    const tArray<tDevice> devices = find(status);
    ASSERT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 1u);
    const nQVBRIXS100_tDevice& record = devices[0].getDeviceRecord();
    EXPECT_EQ(record.bus, 0xFF);
    EXPECT_EQ(record.device, 0xAB);
    EXPECT_EQ(record.function, 0xCD);
    capture.takePieces();
}

// A bus number or address of fewer than its four bytes: the bytes it lacks
// count as zero.
TEST_F(DeviceFinder, aShortBusNumberOrAddressLacksOnlyItsMissingBytes) {
    struct tCase {
        const char* label;
        std::string busNumber, address;
        std::uint8_t bus, device, function;
    };
    const tCase cases[] = {
        {"no bytes", "", "", 0, 0, 0},
        {"some bytes", "\x07", std::string("\xCD\x00\xAB", 3), 7, 0xAB, 0xCD},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::tSimulatedDevice device = moduleDevice(0, "Module", "PCI\\VEN_ABCD&DEV_1234");
        device.busNumber = nSimulation::rawBytes(c.busNumber);
        device.address = nSimulation::rawBytes(c.address);
        nSimulation::addDevice(device);
        tStatus status;
        const tArray<tDevice> devices = find(status);
        ASSERT_TRUE(status.isSuccess());
        ASSERT_EQ(devices.size(), 1u);
        const nQVBRIXS100_tDevice& record = devices[0].getDeviceRecord();
        EXPECT_EQ(record.bus, c.bus);
        EXPECT_EQ(record.device, c.device);
        EXPECT_EQ(record.function, c.function);
        capture.takePieces();
    }
}

// Properties read as the bytes the system reports, terminated where it says
// they end: one of no bytes at all (read into the first buffer), one without
// its terminator, and one shorter than the value read into the reused buffer
// before, of which nothing shows through.
TEST_F(DeviceFinder, propertiesEndWhereTheSystemSaysTheyEnd) {
    nSimulation::tSimulatedDevice empty = moduleDevice(0);
    empty.description = nSimulation::rawBytes("");
    empty.hardwareIds = nSimulation::rawBytes("");
    nSimulation::addDevice(empty);
    nSimulation::tSimulatedDevice longer = moduleDevice(1);
    longer.description = nSimulation::text("ABCDEFGH");
    longer.hardwareIds = nSimulation::rawBytes("PCI\\VEN_ABCD");
    nSimulation::addDevice(longer);
    nSimulation::tSimulatedDevice shorter = moduleDevice(2);
    shorter.description = nSimulation::rawBytes("XY");
    nSimulation::addDevice(shorter);
    tStatus status;
    const tArray<tDevice> devices = find(status);
    ASSERT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 3u);
    std::vector<std::string> descriptions;
    for (const tDevice& device : devices) {
        descriptions.push_back(device.getDescription());
    }
    EXPECT_EQ(descriptions, (std::vector<std::string>{"", "ABCDEFGH", "XY"}));
    EXPECT_EQ(devices[0].getDeviceRecord().busType, 0u);
    EXPECT_EQ(devices[1].getDeviceRecord().vendorId, 0xABCD);
    capture.takePieces();
}

// A value whose reported size is not the count of bytes written into the
// reused buffer: fewer bytes than the size show nothing of the longer value
// read before, and bytes past the size do not count.
TEST_F(DeviceFinder, aReportedSizeThatIsNotTheValuesEndsTheTextAtThatSize) {
    nSimulation::tSimulatedDevice longer = moduleDevice(0);
    longer.description = nSimulation::text("ABCDEFGH");
    nSimulation::addDevice(longer);
    nSimulation::tSimulatedDevice fewer = moduleDevice(1);
    fewer.description = nSimulation::misreported("XY", 9);
    nSimulation::addDevice(fewer);
    nSimulation::tSimulatedDevice more = moduleDevice(2);
    more.description = nSimulation::misreported("PQRSTUVW", 3);
    nSimulation::addDevice(more);
    tStatus status;
    const tArray<tDevice> devices = find(status);
    ASSERT_TRUE(status.isSuccess());
    std::vector<std::string> descriptions;
    for (const tDevice& device : devices) {
        descriptions.push_back(device.getDescription());
    }
    EXPECT_EQ(descriptions, (std::vector<std::string>{"ABCDEFGH", "XY", "PQR"}));
    // One description buffer served all three; each hardware identifier
    // takes one of its own.
    EXPECT_EQ(nSimulation::callCount(tOperation::allocateLocal), 1u + 3u);
    capture.takePieces();
}

// A device removed after it was enumerated answers every read "too small"
// with a size of 0; a read that fails without a number of its own leaves
// the "too small" of an earlier call. Neither may keep the search reading:
// it ends with an error and holds nothing.
TEST_F(DeviceFinder, aReadThatNeverGetsTheRoomItAsksForFails) {
    // The first device's properties take two reads each (the size, then
    // the value); a read that gets the room it asked for and is still "too
    // small" is the last.
    struct tCase {
        const char* label;
        bool description; // else the hardware identifier
        nSimulation::tProperty property;
        unsigned reads;
    };
    const tCase cases[] = {
        // Read into the first device's buffer, which is large enough.
        {"vanished description", true, nSimulation::vanished(), 4 + 1},
        // A buffer of its own: the size query, then the buffer of that size.
        {"vanished hardware identifier", false, nSimulation::vanished(), 4 + 1 + 2},
        {"no number of its own, description", true, nSimulation::unsupported(), 4 + 1},
        {"no number of its own, hardware identifier", false, nSimulation::unsupported(), 4 + 1 + 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::addDevice(moduleDevice(0));
        nSimulation::tSimulatedDevice device = moduleDevice(1);
        (c.description ? device.description : device.hardwareIds) = c.property;
        nSimulation::addDevice(device);
        nSimulation::setLastError(122);
        tStatus status;
        const tArray<tDevice> devices = find(status);
        EXPECT_EQ(status.getCode(), kStatusSoftwareFault);
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(nSimulation::callCount(tOperation::readDeviceProperty), c.reads);
        EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
        capture.takePieces();
    }
}

// A property that asks for more room at every read, however large the
// buffer: the finder gives it the first read and three larger buffers, then
// fails, keeping no buffer and no device.
TEST_F(DeviceFinder, aPropertyThatGrowsAtEveryReadFailsAfterFourReads) {
    constexpr unsigned kMostReads = 4;
    struct tCase {
        const char* label;
        bool description;     // else the hardware identifier
        unsigned readsBefore; // of the properties read before it
    };
    const tCase cases[] = {
        {"description", true, 0},
        {"hardware identifier", false, 2}, // the description: size query, then the read
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::tSimulatedDevice device = moduleDevice(0);
        (c.description ? device.description : device.hardwareIds) = nSimulation::growing();
        nSimulation::addDevice(device);
        tStatus status;
        const tArray<tDevice> devices = find(status);
        EXPECT_EQ(status.getCode(), kStatusSoftwareFault);
        EXPECT_STREQ(status.getFileName(), "protons/driver/win32U/tDeviceFinder.cpp");
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(nSimulation::callCount(tOperation::readDeviceProperty),
                  c.readsBefore + kMostReads);
        EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
        capture.takePieces();
    }
}

TEST_F(DeviceFinder, descriptionFilterIsExact) {
    nSimulation::addDevice(moduleDevice(0, "Simulated digitizer"));
    nSimulation::addDevice(moduleDevice(1, "Simulated Digitizer"));
    nSimulation::addDevice(moduleDevice(2, "Simulated digitizer "));
    tStatus status;
    const tArray<tDevice> devices = find(status, "Simulated digitizer");
    EXPECT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].getPath(), modulePath(0));
    EXPECT_EQ(messages(), std::vector<std::string>{"Device found: Simulated digitizer\n"});
}

TEST_F(DeviceFinder, aListKeepsWhatItHeldOnSuccessAndIsEmptiedOnError) {
    nSimulation::addDevice(moduleDevice(0));
    tStatus setup;
    tArray<tDevice> devices = find(setup);
    ASSERT_EQ(devices.size(), 1u);

    nSimulation::addDevice(moduleDevice(1));
    tStatus status;
    tDeviceFinder().findDevices(nullptr, &kPeripheralModuleInterfaceClass, devices, status);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].getPath(), modulePath(0));

    nSimulation::injectFailure(tOperation::readInterfaceDetail, 1, 31);
    tStatus failing;
    tDeviceFinder().findDevices(nullptr, &kPeripheralModuleInterfaceClass, devices, failing);
    EXPECT_EQ(failing.getCode(), kStatusSoftwareFault);
    EXPECT_TRUE(devices.empty());
}

// A set that cannot be opened is an error that leaves the list as it was,
// for one class and for every class alike.
TEST_F(DeviceFinder, aSetThatCannotBeOpenedKeepsTheList) {
    struct tCase {
        const char* label;
        nQVBRIXS100_tGUID guid;
        tOperation open;
    };
    const tCase cases[] = {
        {"one class", kPeripheralModuleInterfaceClass, tOperation::openInterfaceDeviceSet},
        {"every class", nQVBRIXS100_tGUID{}, tOperation::openAllClassesDeviceSet},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::addDevice(moduleDevice(0));
        tStatus setup;
        tArray<tDevice> devices = find(setup);
        ASSERT_EQ(devices.size(), 1u);
        nSimulation::injectFailure(c.open, 1, 5);
        tStatus status;
        tDeviceFinder().findDevices(nullptr, &c.guid, devices, status);
        EXPECT_EQ(status.getCode(), kStatusSoftwareFault);
        EXPECT_STREQ(status.getFileName(), "protons/driver/win32U/tDeviceFinder.cpp");
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].getPath(), modulePath(0));
        capture.takePieces();
    }
}

TEST_F(DeviceFinder, aStatusHoldingAnErrorDoesNothing) {
    nSimulation::addDevice(moduleDevice(0));
    tStatus status;
    status.setCode(-52009, "qvdorvaxu", "x.cpp", 1);
    EXPECT_TRUE(find(status).empty());
    EXPECT_EQ(nSimulation::callCount(tOperation::openInterfaceDeviceSet), 0u);
    EXPECT_EQ(status.getCode(), -52009);
}

TEST_F(DeviceFinder, theNullGuidSearchesEverySetupClassOnce) {
    const nPlatform::tGuid otherClass = {0x99, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Devices of one setup class that offer interfaces of that same class.
    for (int i = 0; i < 3; ++i) {
        nSimulation::tSimulatedDevice device = moduleDevice(i);
        device.setupClass = i == 1 ? otherClass : kModuleSetupClass;
        device.interfaces[0].interfaceClass = device.setupClass;
        nSimulation::addDevice(device);
    }
    // A device that names no setup class has no class to search: it is
    // passed over (taking the null GUID for its class would start the whole
    // search again, without end).
    nSimulation::tSimulatedDevice classless = moduleDevice(3);
    classless.setupClass = nPlatform::tGuid{};
    nSimulation::addDevice(classless);
    tStatus status;
    const nQVBRIXS100_tGUID nullGuid{};
    const tArray<tDevice> devices = find(status, nullptr, nullGuid);
    EXPECT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 3u);
    // The first class met is searched first: devices 0 and 2, then 1.
    std::vector<std::string> paths;
    for (const tDevice& device : devices) {
        paths.push_back(device.getPath());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{modulePath(0), modulePath(2), modulePath(1)}));
    EXPECT_EQ(nSimulation::callCount(tOperation::openInterfaceDeviceSet), 2u);
}

// With a filter, the search of every class opens only the classes of the
// devices that match it.
TEST_F(DeviceFinder, aFilteredSearchOfEveryClassOpensOnlyTheClassesThatMatch) {
    const nPlatform::tGuid otherClass = {0x99, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    for (int i = 0; i < 2; ++i) {
        nSimulation::tSimulatedDevice device = moduleDevice(i, i == 0 ? "Digitizer" : "Other");
        device.setupClass = i == 0 ? kModuleSetupClass : otherClass;
        device.interfaces[0].interfaceClass = device.setupClass;
        nSimulation::addDevice(device);
    }
    tStatus status;
    const tArray<tDevice> devices = find(status, "Digitizer", nQVBRIXS100_tGUID{});
    EXPECT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].getPath(), modulePath(0));
    EXPECT_EQ(nSimulation::callCount(tOperation::openInterfaceDeviceSet), 1u);
    capture.takePieces();
}

// Each failure ends the search where it happens: no property of the device
// is read after it.
TEST_F(DeviceFinder, failuresGiveTheirCodesAndEmptyTheList) {
    struct tCase {
        tOperation operation;
        unsigned occurrence;
        std::uint32_t error;
        std::int32_t code;
        const char* file;
        unsigned reads; // of properties, in all
    };
    const char* finder = "protons/driver/win32U/tDeviceFinder.cpp";
    const tCase cases[] = {
        {tOperation::openInterfaceDeviceSet, 1, 5, kStatusSoftwareFault, finder, 0},
        {tOperation::readDeviceProperty, 1, 13, kStatusSoftwareFault, finder, 1},  // description
        {tOperation::allocateLocal, 1, 8, kStatusMemoryFull, finder, 1},           // description
        {tOperation::readDeviceProperty, 3, 13, kStatusSoftwareFault, finder, 3},  // hardware id
        {tOperation::allocateLocal, 2, 8, kStatusMemoryFull, finder, 3},           // hardware id
        {tOperation::readDeviceProperty, 5, 13, kStatusSoftwareFault, finder, 5},  // bus number
        {tOperation::readDeviceProperty, 6, 13, kStatusSoftwareFault, finder, 6},  // address
        {tOperation::readInterfaceDetail, 1, 31, kStatusSoftwareFault, finder, 2}, // size query
        {tOperation::allocateHeap, 1, 8, kStatusMemoryFull, finder, 2},
        {tOperation::readInterfaceDetail, 2, 31, kStatusSoftwareFault, finder, 2}, // the read
    };
    for (const tCase& c : cases) {
        nSimulation::reset();
        nSimulation::addDevice(moduleDevice(0, "Module", "PCI\\VEN_1234&DEV_5678"));
        nSimulation::addDevice(moduleDevice(1));
        nSimulation::injectFailure(c.operation, c.occurrence, c.error);
        tStatus status;
        tArray<tDevice> devices = find(status);
        EXPECT_EQ(status.getCode(), c.code)
            << static_cast<unsigned>(c.operation) << " #" << c.occurrence;
        EXPECT_STREQ(status.getFileName(), c.file);
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(nSimulation::callCount(tOperation::readDeviceProperty), c.reads);
        EXPECT_EQ(nSimulation::openDeviceSetCount(), 0);
        EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
        EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
    }
}

// The size query's failure names its error number, 0 when it left none of
// its own (after a removed device's "too small" too); a record that cannot
// be had is not read at all.
TEST_F(DeviceFinder, theDetailFailuresAreTraced) {
    struct tCase {
        const char* label;
        bool removed; // the device's description answers "too small" (size 0)
        tOperation operation;
        unsigned occurrence;
        std::uint32_t error;
        std::int32_t code;
        unsigned detailReads;
        std::vector<std::string> lines;
    };
    const tCase cases[] = {
        {"size query",
         false,
         tOperation::readInterfaceDetail,
         1,
         0x1F,
         kStatusSoftwareFault,
         1,
         {"SetupDiGetDeviceInterfaceDetailA failed: error = 0x0000001F\n"}},
        {"size query without an error of its own",
         false,
         tOperation::readInterfaceDetail,
         1,
         nSimulation::kKeepLastError,
         kStatusSoftwareFault,
         1,
         {"SetupDiGetDeviceInterfaceDetailA failed: error = 0x00000000\n"}},
        {"size query of a removed device without an error of its own",
         true,
         tOperation::readInterfaceDetail,
         1,
         nSimulation::kKeepLastError,
         kStatusSoftwareFault,
         1,
         {"SetupDiGetDeviceInterfaceDetailA failed: error = 0x00000000\n"}},
        {"the read",
         false,
         tOperation::readInterfaceDetail,
         2,
         0x1F,
         kStatusSoftwareFault,
         2,
         {"SetupDiGetDeviceInterfaceDetailA query interface failed\n"}},
        {"no memory for the record",
         false,
         tOperation::allocateHeap,
         1,
         8,
         kStatusMemoryFull,
         1,
         {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::tSimulatedDevice device = moduleDevice(0);
        if (c.removed) {
            device.description = nSimulation::vanished();
        }
        nSimulation::addDevice(device);
        nSimulation::injectFailure(c.operation, c.occurrence, c.error);
        tStatus status;
        EXPECT_TRUE(find(status).empty());
        EXPECT_EQ(status.getCode(), c.code);
        EXPECT_EQ(messages(), c.lines);
        EXPECT_EQ(nSimulation::callCount(tOperation::readInterfaceDetail), c.detailReads);
    }
}

// A record that ends with the path's last character: the byte kept beyond
// the record ends the path.
TEST_F(DeviceFinder, aPathWithoutItsNulEndsWithTheRecord) {
    nSimulation::tSimulatedDevice device = moduleDevice(0);
    device.interfaces[0].terminated = false;
    nSimulation::addDevice(device);
    tStatus status;
    const tArray<tDevice> devices = find(status);
    ASSERT_TRUE(status.isSuccess());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].getPath(), modulePath(0));
    capture.takePieces();
}

// The descriptors' texts and the list that holds them run out of memory at
// each of their allocations in turn: the search ends with kStatusMemoryFull
// at the container rule's position, holds nothing and frees everything. The
// devices' descriptions are too long for the room a descriptor's texts have
// in place, so that the texts take a block.
TEST_F(DeviceFinder, aDescriptorThatCannotBeStoredIsMemoryFull) {
    const std::string longDescription(nQVDORVAX_1_3::nQVBRIX000::tText::kInlineBytes, 'd');
    for (const unsigned occurrence : {1u, 2u}) { // the texts, the list
        nSimulation::reset();
        nSimulation::addDevice(moduleDevice(0, longDescription));
        nSimulation::injectFailure(tOperation::allocatePrivate, occurrence, 8);
        tStatus status;
        const tArray<tDevice> devices = find(status);
        EXPECT_EQ(status.getCode(), kStatusMemoryFull) << occurrence;
        EXPECT_STREQ(status.getFileName(), "protons/status/stlStatus.cpp");
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(nSimulation::callCount(tOperation::allocatePrivate), occurrence);
        EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0);
        EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
    }
    // Searching every setup class: the move of a class's finds into the
    // list (of one find; of the first of two, after which the second is not
    // tried), and the list of classes searched.
    const nQVBRIXS100_tGUID nullGuid{};
    struct tClassCase {
        int devices;
        unsigned occurrence;
    };
    for (const tClassCase& c : {tClassCase{1, 3}, tClassCase{2, 4}, tClassCase{1, 4}}) {
        SCOPED_TRACE(c.occurrence);
        nSimulation::reset();
        for (int i = 0; i < c.devices; ++i) {
            nSimulation::tSimulatedDevice device = moduleDevice(i, longDescription);
            device.interfaces[0].interfaceClass = device.setupClass;
            nSimulation::addDevice(device);
        }
        nSimulation::injectFailure(tOperation::allocatePrivate, c.occurrence, 8);
        tStatus status;
        const tArray<tDevice> devices = find(status, nullptr, nullGuid);
        EXPECT_EQ(status.getCode(), kStatusMemoryFull);
        EXPECT_STREQ(status.getFileName(), "protons/status/stlStatus.cpp");
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(nSimulation::callCount(tOperation::allocatePrivate), c.occurrence);
        EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0);
    }
}
