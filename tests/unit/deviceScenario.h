// SPDX-License-Identifier: MIT
// Building blocks for device scenarios on the simulated machine, and the
// check that a scenario left nothing open or allocated.
#ifndef QVDORVAXU_TESTS_UNIT_DEVICESCENARIO_H
#define QVDORVAXU_TESTS_UNIT_DEVICESCENARIO_H

#include "source/peripheralModuleClass.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/traceAtProcess.h"

#include <cstdint>
#include <string>

// The setup class of the simulated modules (any GUID but the interface's).
constexpr nPlatform::tGuid kModuleSetupClass = {
    0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88}};

inline std::string modulePath(int index) {
    return "\\\\?\\root#qvsim#000" + std::to_string(index) +
           "#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
}

// A device of the modules' interface class with one interface.
inline nSimulation::tSimulatedDevice moduleDevice(int index,
                                                  const std::string& description = "Module",
                                                  const std::string& hardwareId = "QVSIM\\MODULE") {
    nSimulation::tSimulatedDevice device;
    device.setupClass = kModuleSetupClass;
    device.description = nSimulation::text(description);
    device.hardwareIds = nSimulation::textList({hardwareId, "QVSIM\\ANY"});
    device.busNumber = nSimulation::number(3);
    device.address = nSimulation::number(0x00050003);
    device.interfaces.push_back(
        {nQVDORVAX_1_3::kPeripheralModuleInterfaceClass, modulePath(index)});
    return device;
}

// A UTF-16LE driver text of 510 bytes, NUL-ended.
inline std::string driverText(const std::string& text) {
    std::string bytes(510, '\0');
    for (std::size_t i = 0; i < text.size() && i < 255; ++i) {
        bytes[2 * i] = text[i];
    }
    return bytes;
}

// The same for a text of UTF-16 units (at most 255).
inline std::string driverText(const std::u16string& text) {
    std::string bytes(510, '\0');
    for (std::size_t i = 0; i < text.size() && i < 255; ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

// A 24-byte identity record whose descriptive name is "<n> 0 0 0 #<n>".
inline std::string identityBytes(std::uint8_t n, std::uint8_t bus = 18) {
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(bus);
    bytes[8] = static_cast<char>(n);
    bytes[16] = static_cast<char>(n);
    return bytes;
}

// A module at index that answers all three requests at once.
inline void addAnsweringModule(int index, const std::string& mfgName, const std::string& deviceName,
                               std::uint8_t number) {
    nSimulation::addDevice(moduleDevice(index));
    const std::string path = modulePath(index);
    nSimulation::setAnswer(path, 0x226000, nSimulation::answerAtOnce(identityBytes(number)));
    nSimulation::setAnswer(path, 0x226004, nSimulation::answerAtOnce(driverText(mfgName)));
    nSimulation::setAnswer(path, 0x226008, nSimulation::answerAtOnce(driverText(deviceName)));
}

// Tests against simulated devices, checked afterwards for anything left
// open, allocated or released twice.
class tDeviceTest : public tProcessTraceTest {
protected:
    void TearDown() override {
        EXPECT_EQ(nSimulation::openDeviceSetCount(), 0);
        EXPECT_EQ(nSimulation::openDeviceFileCount(), 0);
        EXPECT_EQ(nSimulation::outstandingRequestCount(), 0);
        EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
        EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
        EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0);
        EXPECT_EQ(nSimulation::releaseFaultCount(), 0);
        tProcessTraceTest::TearDown();
    }
};

#endif
