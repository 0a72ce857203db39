// SPDX-License-Identifier: MIT
// The device record filled from an arbitrary hardware identifier list: one
// simulated device whose SPDRP_HARDWAREID property is the input, exactly as
// given (no terminator added), found by the device finder. The record must
// be what the tag walk over the first text of the list gives, computed here
// independently, with every byte the record does not use still zero.
#include "protons/driver/win32U/tDeviceFinder.h"
#include "source/peripheralModuleClass.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include <cstdint>
#include <cstring>
#include <string>

using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::nQVBRIX000::tArray;
using nQVDORVAX_1_3::nQVBRIX000::tDevice;
using nQVDORVAX_1_3::nQVBRIX000::tDeviceFinder;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

constexpr char kPath[] = "\\\\?\\pci#fuzz#0#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
constexpr char kDescription[] = "Fuzzed module";
// Bus number and address with bits beyond the ones the record keeps.
constexpr std::uint32_t kBusNumber = 0x1234'56A7;
constexpr std::uint32_t kAddress = 0xFE12'DC34;

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A field of hexadecimal digits: white space and "0x" skipped, then digits up
// to the first other character, in 32-bit arithmetic that wraps.
std::uint32_t parseField(const std::string& field) {
    std::size_t at = 0;
    while (at < field.size() && isWhiteSpace(field[at])) {
        ++at;
    }
    if (field.size() - at >= 2 && field[at] == '0' &&
        (field[at + 1] == 'x' || field[at + 1] == 'X')) {
        at += 2;
    }
    std::uint32_t value = 0;
    for (; at < field.size() && hexValue(field[at]) >= 0; ++at) {
        value = value * 16u + static_cast<std::uint32_t>(hexValue(field[at]));
    }
    return value;
}

// The record the finder must make of the first text of the list.
nQVBRIXS100_tDevice expectedRecord(const std::string& hardwareId) {
    nQVBRIXS100_tDevice record;
    std::memset(&record, 0, sizeof record);
    const std::string vendorTag = "PCI\\VEN_";
    std::size_t found = hardwareId.find(vendorTag);
    if (found == std::string::npos) {
        return record;
    }
    record.busType = nQVBRIXS100_kBusTypePci;
    record.vendorId = 0xFFFF;
    record.deviceId = 0xFFFF;
    record.subsystemVendorId = 0xFFFF;
    record.subsystemId = 0xFFFF;
    record.revision = 0xFF;
    record.bus = static_cast<std::uint8_t>(kBusNumber);
    record.device = static_cast<std::uint8_t>(kAddress >> 16);
    record.function = static_cast<std::uint8_t>(kAddress);

    // The value of `digits` characters at position, when that many follow.
    const auto field = [&](std::size_t position, std::size_t digits, std::uint32_t& value) {
        if (hardwareId.size() - position >= digits) {
            value = parseField(hardwareId.substr(position, digits));
        }
    };
    std::size_t position = found + vendorTag.size();
    std::uint32_t value = record.vendorId;
    field(position, 4, value);
    record.vendorId = static_cast<std::uint16_t>(value);
    if ((found = hardwareId.find("DEV_", position)) == std::string::npos) {
        return record;
    }
    position = found + 4;
    value = record.deviceId;
    field(position, 4, value);
    record.deviceId = static_cast<std::uint16_t>(value);
    if ((found = hardwareId.find("SUBSYS_", position)) == std::string::npos) {
        return record;
    }
    position = found + 7;
    value = 0xFFFF'FFFFu;
    field(position, 8, value);
    record.subsystemVendorId = static_cast<std::uint16_t>(value & 0xFFFF);
    record.subsystemId = static_cast<std::uint16_t>(value >> 16);
    if ((found = hardwareId.find("REV_", position)) == std::string::npos) {
        return record;
    }
    value = record.revision;
    field(found + 4, 2, value);
    record.revision = static_cast<std::uint8_t>(value);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nSimulation::reset();
    // Each input starts where the one before left nothing: not even the
    // thread's last error.
    nSimulation::setLastError(0);

    const std::string list(reinterpret_cast<const char*>(data), size);
    nSimulation::tSimulatedDevice device;
    device.setupClass = {0x0FF1CE00, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    device.description = nSimulation::text(kDescription);
    device.hardwareIds = nSimulation::rawBytes(list);
    device.busNumber = nSimulation::number(kBusNumber);
    device.address = nSimulation::number(kAddress);
    device.interfaces.push_back({kPeripheralModuleInterfaceClass, kPath});
    nSimulation::addDevice(device);

    tStatus status;
    tArray<tDevice> found;
    tDeviceFinder().findDevices(nullptr, &kPeripheralModuleInterfaceClass, found, status);
    QV_FUZZ_CHECK(status.isSuccess());
    QV_FUZZ_CHECK(found.size() == 1);
    const tDevice& descriptor = found[0];
    QV_FUZZ_CHECK(std::strcmp(descriptor.getPath(), kPath) == 0);
    QV_FUZZ_CHECK(std::strcmp(descriptor.getDescription(), kDescription) == 0);

    // Only the first text of the list counts; a list without any NUL is
    // one text that ends with the property.
    const nQVBRIXS100_tDevice expected = expectedRecord(list.substr(0, std::strlen(list.c_str())));
    QV_FUZZ_CHECK(std::memcmp(&descriptor.getDeviceRecord(), &expected, sizeof expected) == 0);

    found.clear();
    QV_FUZZ_CHECK(nSimulation::openDeviceSetCount() == 0);
    QV_FUZZ_CHECK(nSimulation::liveLocalBlockCount() == 0);
    QV_FUZZ_CHECK(nSimulation::liveHeapBlockCount() == 0);
    QV_FUZZ_CHECK(nSimulation::livePrivateBlockCount() == 0);
    QV_FUZZ_CHECK(nSimulation::releaseFaultCount() == 0);
    return 0;
}
