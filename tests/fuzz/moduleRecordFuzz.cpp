// SPDX-License-Identifier: MIT
// A module record built from an arbitrary 24-byte identity record and two
// arbitrary 510-byte driver name texts: the name pair from the two texts,
// the descriptive name and the resource name. The names never exceed 255
// bytes, the descriptive name never 37 characters, the resource name never
// 24, every text is terminated and holds exactly what its format gives.
//
// Input: the identity record (24 bytes), the manufacturer text (510), the
// device text (510), then one byte of switches.
#include "source/tDeviceInfo.h"
#include "tests/fuzz/expectedNames.h"
#include "tests/fuzz/fuzzInput.h"

#include <cstring>
#include <memory>
#include <string>

using nQVDORVAX_1_3::kMaxDescriptiveNameLength;
using nQVDORVAX_1_3::kMaxNameLength;
using nQVDORVAX_1_3::kMaxResourceNameLength;
using nQVDORVAX_1_3::kNameTextUnits;
using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

using tNameText = char16_t[kNameTextUnits];

// Texts a record holds before it is built: never what a build gives.
const char kOldMfgName[] = "manufacturer before the build";
const char kOldDeviceName[] = "device name before the build";
const char kOldDescriptiveName[] = "name before the build";
const char kOldResourceName[] = "resource before build";

// Switches of the last input byte.
enum : std::uint8_t {
    kErrorBeforeBuild = 1, // the status holds an error when the names are built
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

// The text is terminated right after its `size()` bytes and holds no NUL.
template <class tText>
bool terminated(const tText& text) {
    return text.c_str()[text.size()] == '\0' && std::strlen(text.c_str()) == text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nFuzz::tFuzzInput input(data, size);
    tDeviceInfo record;
    const std::string identity = input.block(sizeof record.identity);
    const auto mfg = driverText(input.block(2 * kNameTextUnits));
    const auto device = driverText(input.block(2 * kNameTextUnits));
    const std::uint8_t switches = input.byte();

    std::memcpy(&record.identity, identity.data(), identity.size());
    record.setNamePair(kOldMfgName, kOldDeviceName);
    record.descriptiveName.assign(kOldDescriptiveName);
    record.resourceName.assign(kOldResourceName);

    // The pair: the narrowed texts.
    record.setNamePair(mfg[0], device[0]);
    QV_FUZZ_CHECK(record.mfgName.c_str() == narrowed(mfg[0]));
    QV_FUZZ_CHECK(record.deviceName.c_str() == narrowed(device[0]));
    QV_FUZZ_CHECK(record.mfgName.size() <= kMaxNameLength && terminated(record.mfgName));
    QV_FUZZ_CHECK(record.deviceName.size() <= kMaxNameLength && terminated(record.deviceName));

    // The names: built from the identity, kept on an error in the status.
    tStatus status;
    if ((switches & kErrorBeforeBuild) != 0) {
        status.setCode(kStatusHardwareFault, "fuzz", "moduleRecordFuzz.cpp", 1);
    }
    record.buildDescriptiveName(status);
    record.buildResourceName(status);
    if (status.isFatal()) {
        QV_FUZZ_CHECK(status.getCode() == kStatusHardwareFault);
        QV_FUZZ_CHECK(record.descriptiveName.c_str() == std::string(kOldDescriptiveName));
        QV_FUZZ_CHECK(record.resourceName.c_str() == std::string(kOldResourceName));
    } else {
        QV_FUZZ_CHECK(status.isSuccess());
        QV_FUZZ_CHECK(record.descriptiveName.c_str() ==
                      nFuzz::expectedDescriptiveName(record.identity));
        QV_FUZZ_CHECK(record.resourceName.c_str() == nFuzz::expectedResourceName(record.identity));
    }
    QV_FUZZ_CHECK(record.descriptiveName.size() <= kMaxDescriptiveNameLength &&
                  terminated(record.descriptiveName));
    QV_FUZZ_CHECK(record.resourceName.size() <= kMaxResourceNameLength &&
                  terminated(record.resourceName));

    // The identity bytes are the record's own, untouched by the builds.
    QV_FUZZ_CHECK(std::memcmp(&record.identity, identity.data(), identity.size()) == 0);
    // A copy carries all of it.
    const tDeviceInfo copy = record;
    QV_FUZZ_CHECK(std::memcmp(&copy.identity, &record.identity, sizeof copy.identity) == 0);
    QV_FUZZ_CHECK(std::strcmp(copy.mfgName.c_str(), record.mfgName.c_str()) == 0 &&
                  std::strcmp(copy.deviceName.c_str(), record.deviceName.c_str()) == 0 &&
                  std::strcmp(copy.descriptiveName.c_str(), record.descriptiveName.c_str()) == 0 &&
                  std::strcmp(copy.resourceName.c_str(), record.resourceName.c_str()) == 0);
    return 0;
}
