// SPDX-License-Identifier: MIT
// The device record filled from an arbitrary hardware identifier list: one
// simulated device whose SPDRP_HARDWAREID property is the input, exactly as
// given (no terminator added), found by the device finder. The record must
// be what the first text of the list says, as regular expressions read it
// (not the finder's walk over the text), with every byte the record does
// not use still zero.
#include "protons/driver/win32U/tDeviceFinder.h"
#include "source/peripheralModuleClass.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include <cstdint>
#include <cstring>
#include <regex>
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

// The oracle says what the record holds in terms of its own: regular
// expressions, where the finder walks the text by hand. Tags: the first
// "PCI\VEN_", then the first "DEV_" after that tag, the first "SUBSYS_" after
// that one and the first "REV_" after that one (lazy matches give the first
// of each). A field is the fixed number of characters right after its tag,
// whatever they are, and only if that many follow.
const std::regex kTags(R"(PCI\\VEN_(?:[\s\S]*?(DEV_)(?:[\s\S]*?(SUBSYS_)(?:[\s\S]*?(REV_))?)?)?)");
// The value of a field: leading white space and a "0x" skipped, then the
// hexadecimal digits up to the first other character (none: 0).
const std::regex kFieldValue("^[ \t\n\v\f\r]*(?:0[xX])?([0-9a-fA-F]*)");

// The value of the `digits` characters after the tag that ends at `end`, or
// `absent` when fewer follow.
std::uint32_t fieldAfter(const std::string& text, std::size_t end, std::size_t digits,
                         std::uint32_t absent) {
    if (text.size() - end < digits) {
        return absent;
    }
    std::smatch value;
    const std::string field = text.substr(end, digits);
    std::regex_search(field, value, kFieldValue);
    return value[1].length() == 0 ? 0u
                                  : static_cast<std::uint32_t>(std::stoul(value[1], nullptr, 16));
}

// The record the finder must make of the first text of the list.
nQVBRIXS100_tDevice expectedRecord(const std::string& hardwareId) {
    nQVBRIXS100_tDevice record;
    std::memset(&record, 0, sizeof record);
    std::smatch tags;
    if (!std::regex_search(hardwareId, tags, kTags)) {
        return record;
    }
    // The end of the whole tag of match group `group` (0: "PCI\VEN_").
    const auto tagEnd = [&](std::size_t group) {
        const auto start = static_cast<std::size_t>(tags.position(group));
        return group == 0 ? start + 8 : start + static_cast<std::size_t>(tags.length(group));
    };
    record.busType = nQVBRIXS100_kBusTypePci;
    record.bus = static_cast<std::uint8_t>(kBusNumber);
    record.device = static_cast<std::uint8_t>(kAddress >> 16);
    record.function = static_cast<std::uint8_t>(kAddress);
    record.vendorId = static_cast<std::uint16_t>(fieldAfter(hardwareId, tagEnd(0), 4, 0xFFFF));
    record.deviceId = static_cast<std::uint16_t>(
        tags[1].matched ? fieldAfter(hardwareId, tagEnd(1), 4, 0xFFFF) : 0xFFFF);
    const std::uint32_t subsystem =
        tags[2].matched ? fieldAfter(hardwareId, tagEnd(2), 8, 0xFFFF'FFFF) : 0xFFFF'FFFF;
    record.subsystemVendorId = static_cast<std::uint16_t>(subsystem & 0xFFFF);
    record.subsystemId = static_cast<std::uint16_t>(subsystem >> 16);
    record.revision = static_cast<std::uint8_t>(
        tags[3].matched ? fieldAfter(hardwareId, tagEnd(3), 2, 0xFF) : 0xFF);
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
