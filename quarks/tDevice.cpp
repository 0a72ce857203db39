// SPDX-License-Identifier: MIT
#include "quarks/tDevice.h"

#include "quarks/debugOutput.h"
#include "quarks/memory.h"
#include "quarks/tStatus.h"

#include <cstddef>
#include <type_traits>

// The listed fields in their order, with room between busType and vendorId,
// between revision and bus, and after function.
static_assert(std::is_trivially_copyable<nQVBRIXS100_tDevice>::value, "a plain value");
static_assert(offsetof(nQVBRIXS100_tDevice, vendorId) > sizeof(std::uint32_t), "room 1");
static_assert(offsetof(nQVBRIXS100_tDevice, deviceId) > offsetof(nQVBRIXS100_tDevice, vendorId) &&
                  offsetof(nQVBRIXS100_tDevice, subsystemVendorId) >
                      offsetof(nQVBRIXS100_tDevice, deviceId) &&
                  offsetof(nQVBRIXS100_tDevice, subsystemId) >
                      offsetof(nQVBRIXS100_tDevice, subsystemVendorId) &&
                  offsetof(nQVBRIXS100_tDevice, revision) >
                      offsetof(nQVBRIXS100_tDevice, subsystemId),
              "identification fields in order");
static_assert(offsetof(nQVBRIXS100_tDevice, bus) > offsetof(nQVBRIXS100_tDevice, revision) + 1,
              "room 2");
static_assert(offsetof(nQVBRIXS100_tDevice, device) == offsetof(nQVBRIXS100_tDevice, bus) + 1 &&
                  offsetof(nQVBRIXS100_tDevice, function) ==
                      offsetof(nQVBRIXS100_tDevice, device) + 1,
              "location fields in order");
static_assert(sizeof(nQVBRIXS100_tDevice) > offsetof(nQVBRIXS100_tDevice, function) + 1, "room 3");
static_assert(sizeof(nQVBRIXS100_tDevice) == 32, "record size");

void nQVBRIXS100_initializeDevice(nQVBRIXS100_tDevice* device,
                                  nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    // The expression is the check's message text as written.
    // clang-format off
    nQVBRIXS100_assertExplained(nQVBRIXS100_isFatalStatus ( statusPtr ) || ( device != NULL ),
                                "Attempt to pass null pointer as real object.\n");
    // clang-format on
    if (device == NULL) {
        return; // allowed only with an error in the status
    }
    nQVBRIXS100_setMemory(device, 0, sizeof *device, statusPtr);
    device->busType = nQVBRIXS100_kBusTypeNone;
}
