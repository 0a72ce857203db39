// SPDX-License-Identifier: MIT
// A module record built from an arbitrary 24-byte identity record and two
// arbitrary 510-byte driver name texts: the name pair from the two texts,
// the descriptive name and the resource name. The names never exceed 255
// bytes, the descriptive name never 37 characters, the resource name never
// 24, every text is terminated and holds exactly what its format gives.
// Allocations may be made to fail: the texts then keep their old values.
//
// Input: the identity record (24 bytes), the manufacturer text (510), the
// device text (510), then one byte of switches and one of allocations to
// spare before failing.
#include "source/tDeviceInfo.h"
#include "tests/fuzz/expectedNames.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/unit/allocationFailure.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

using nQVDORVAX_1_3::kMaxDescriptiveNameLength;
using nQVDORVAX_1_3::kMaxNameLength;
using nQVDORVAX_1_3::kMaxResourceNameLength;
using nQVDORVAX_1_3::kNameTextUnits;
using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

using tNameText = char16_t[kNameTextUnits];

// Texts a record holds before it is built: longer than any short-string
// room, and never what a build gives.
const char kOldMfgName[] = "manufacturer before the build";
const char kOldDeviceName[] = "device name before the build";
const char kOldDescriptiveName[] = "descriptive name before the build";
const char kOldResourceName[] = "resource name before the build";

// Switches of the last input byte but one.
enum : std::uint8_t {
    kFailNamePair = 1,     // allocations fail while the pair is set
    kFailNames = 2,        // allocations fail while the names are built
    kErrorBeforeBuild = 4, // the status holds an error when the names are built
};

// A driver text as its own block of exactly kNameTextUnits units, so that
// reading past it is caught: little-endian units from the 510 bytes.
std::unique_ptr<tNameText[]> driverText(const std::string& bytes) {
    auto text = std::make_unique<tNameText[]>(1);
    for (std::size_t unit = 0; unit < kNameTextUnits; ++unit) {
        text[0][unit] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * unit]) |
                                              static_cast<unsigned char>(bytes[2 * unit + 1]) << 8);
    }
    return text;
}

std::string narrowed(const tNameText& units) {
    return nFuzz::expectedNarrowName(units, kNameTextUnits);
}

bool terminated(const std::string& text) {
    return text.c_str()[text.size()] == '\0' && std::strlen(text.c_str()) == text.size();
}

// Sets the pair from the two texts, with allocations failing after `spared`
// when asked; true when the pair was set.
bool setPair(tDeviceInfo& record, const tNameText& mfg, const tNameText& device, bool failing,
             long spared) {
    if (!failing) {
        record.setNamePair(mfg, device);
        return true;
    }
    try {
        const nAllocation::tFailAllocations failAfter(spared);
        record.setNamePair(mfg, device);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class tBuild>
void build(tBuild&& buildName, bool failing, long spared) {
    if (failing) {
        const nAllocation::tFailAllocations failAfter(spared);
        buildName();
    } else {
        buildName();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nFuzz::tFuzzInput input(data, size);
    tDeviceInfo record;
    const std::string identity = input.block(sizeof record.identity);
    const auto mfg = driverText(input.block(2 * kNameTextUnits));
    const auto device = driverText(input.block(2 * kNameTextUnits));
    const std::uint8_t switches = input.byte();
    const long spared = input.byte() % 4;

    std::memcpy(&record.identity, identity.data(), identity.size());
    record.mfgName = kOldMfgName;
    record.deviceName = kOldDeviceName;
    record.descriptiveName = kOldDescriptiveName;
    record.resourceName = kOldResourceName;

    // The pair: the narrowed texts, or on a failed copy the old pair.
    if (setPair(record, mfg[0], device[0], (switches & kFailNamePair) != 0, spared)) {
        QV_FUZZ_CHECK(record.mfgName == narrowed(mfg[0]));
        QV_FUZZ_CHECK(record.deviceName == narrowed(device[0]));
    } else {
        QV_FUZZ_CHECK(record.mfgName == kOldMfgName);
        QV_FUZZ_CHECK(record.deviceName == kOldDeviceName);
    }
    QV_FUZZ_CHECK(record.mfgName.size() <= kMaxNameLength && terminated(record.mfgName));
    QV_FUZZ_CHECK(record.deviceName.size() <= kMaxNameLength && terminated(record.deviceName));

    // The names: built from the identity, kept on an error in the status,
    // kept with kStatusMemoryFull when their copy cannot be had.
    tStatus status;
    if ((switches & kErrorBeforeBuild) != 0) {
        status.setCode(kStatusHardwareFault, "fuzz", "moduleRecordFuzz.cpp", 1);
    }
    const bool failNames = (switches & kFailNames) != 0;
    tStatus descriptiveStatus = status;
    build([&] { record.buildDescriptiveName(descriptiveStatus); }, failNames, spared);
    tStatus resourceStatus = status;
    build([&] { record.buildResourceName(resourceStatus); }, failNames, spared);

    if (status.isFatal()) {
        QV_FUZZ_CHECK(descriptiveStatus.getCode() == kStatusHardwareFault);
        QV_FUZZ_CHECK(record.descriptiveName == kOldDescriptiveName);
    } else if (descriptiveStatus.isFatal()) {
        QV_FUZZ_CHECK(failNames && descriptiveStatus.getCode() == kStatusMemoryFull);
        QV_FUZZ_CHECK(record.descriptiveName == kOldDescriptiveName);
    } else {
        QV_FUZZ_CHECK(descriptiveStatus.isSuccess());
        QV_FUZZ_CHECK(record.descriptiveName == nFuzz::expectedDescriptiveName(record.identity));
        QV_FUZZ_CHECK(record.descriptiveName.size() <= kMaxDescriptiveNameLength);
    }
    QV_FUZZ_CHECK(terminated(record.descriptiveName));

    if (status.isFatal()) {
        QV_FUZZ_CHECK(resourceStatus.getCode() == kStatusHardwareFault);
        QV_FUZZ_CHECK(record.resourceName == kOldResourceName);
    } else if (resourceStatus.isFatal()) {
        QV_FUZZ_CHECK(failNames && resourceStatus.getCode() == kStatusMemoryFull);
        QV_FUZZ_CHECK(record.resourceName == kOldResourceName);
    } else {
        QV_FUZZ_CHECK(resourceStatus.isSuccess());
        QV_FUZZ_CHECK(record.resourceName == nFuzz::expectedResourceName(record.identity));
        QV_FUZZ_CHECK(record.resourceName.size() <= kMaxResourceNameLength);
    }
    QV_FUZZ_CHECK(terminated(record.resourceName));

    // The identity bytes are the record's own, untouched by the builds.
    QV_FUZZ_CHECK(std::memcmp(&record.identity, identity.data(), identity.size()) == 0);
    // A copy carries all of it.
    const tDeviceInfo copy = record;
    QV_FUZZ_CHECK(std::memcmp(&copy.identity, &record.identity, sizeof copy.identity) == 0);
    QV_FUZZ_CHECK(copy.mfgName == record.mfgName && copy.deviceName == record.deviceName &&
                  copy.descriptiveName == record.descriptiveName &&
                  copy.resourceName == record.resourceName);
    return 0;
}
