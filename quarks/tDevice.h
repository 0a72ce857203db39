// SPDX-License-Identifier: MIT
// The device record: a device's PCI identification and bus location.
#ifndef QVDORVAXU_QUARKS_TDEVICE_H
#define QVDORVAXU_QUARKS_TDEVICE_H

#include "quarks/tGUID.h"
#include "quarks/tText.h"
#include "qvdorvaxu.h"

#include <cstdint>

// Bus types.
enum : std::uint32_t {
    nQVBRIXS100_kBusTypeNone = 0, // no bus type recognised
    nQVBRIXS100_kBusTypePci = 1,  // the hardware identifier holds "PCI\VEN_"
};

// A plain value, copied byte for byte. The reserved room is kept zero and
// never read.
struct nQVBRIXS100_tDevice {
    std::uint32_t busType;
    std::uint8_t reserved1[4];
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    std::uint16_t subsystemVendorId; // low half of the SUBSYS_ value
    std::uint16_t subsystemId;       // high half of the SUBSYS_ value
    std::uint8_t revision;
    std::uint8_t reserved2[3];
    std::uint8_t bus;
    std::uint8_t device;   // bits 16 to 23 of the address property
    std::uint8_t function; // bits 0 to 7 of the address property
    std::uint8_t reserved3[9];
};

// Zero-fills the record when the status holds no error. With an error in
// the status the record may be absent; a given record gets busType 0.
void nQVBRIXS100_initializeDevice(nQVBRIXS100_tDevice* device,
                                  nQVBRIXS100_tStatus* statusPtr) noexcept;

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// A device descriptor: what the device finder reports of one interface.
// It owns copies of its texts; it moves, and is never copied.
class tDevice {
public:
    // Copies the path and the description into one block (a missing text is
    // taken as empty). Without memory for it both texts are empty and the
    // descriptor's failure mark is set: descriptors are checked by the
    // container rule.
    tDevice(const nQVBRIXS100_tDevice& record, const char* devicePath,
            const char* deviceDescription, const nQVBRIXS100_tGUID& guid) noexcept
        : deviceRecord(record), interfaceGuid(guid) {
        texts.assign(devicePath, deviceDescription);
    }
    tDevice(tDevice&&) noexcept = default;
    tDevice& operator=(tDevice&&) noexcept = default;

    const nQVBRIXS100_tDevice& getDeviceRecord() const noexcept { return deviceRecord; }
    // The interface's device path, which the device proxy opens.
    const char* getPath() const noexcept { return texts.c_str(); }
    const char* getDescription() const noexcept { return texts.second(); }
    const nQVBRIXS100_tGUID& getInterfaceGuid() const noexcept { return interfaceGuid; }
    bool hasFailed() const noexcept { return texts.hasFailed(); }

private:
    nQVBRIXS100_tDevice deviceRecord;
    tText texts; // the path, then the description
    nQVBRIXS100_tGUID interfaceGuid;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
