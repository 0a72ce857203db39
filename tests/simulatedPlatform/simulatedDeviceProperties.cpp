// SPDX-License-Identifier: MIT
// The registry properties of the simulated devices: the values the tests
// script and the library's reads of them.
#include "tests/simulatedPlatform/simulatedDevices.h"

#include "tests/simulatedPlatform/simulatedDeviceState.h"
#include "tests/simulatedPlatform/simulatedMachine.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

namespace nSimulation {
namespace {

// Maps a property number to the scripted value that both property readers serve. Null means the
// number has no scripted counterpart, which they report as kErrorInvalidData. The result points
// into the device itself, so it is good only while the tree stays unchanged: addDevice may move
// the devices.
const tProperty* propertyOf(const tSimulatedDevice& device, std::uint32_t property) {
    switch (property) {
    case nPlatform::kPropertyDeviceDescription:
        return &device.description;
    case nPlatform::kPropertyHardwareId:
        return &device.hardwareIds;
    case nPlatform::kPropertyBusNumber:
        return &device.busNumber;
    case nPlatform::kPropertyAddress:
        return &device.address;
    default:
        return nullptr;
    }
}

// Latin-1 bytes as UTF-16LE.
std::string widened(const std::string& bytes) {
    std::string wide;
    for (const char byte : bytes) {
        wide += byte;
        // The zero high byte goes after the character, which gives little-endian units: "A"
        // becomes 41 00. Terminators in the bytes are widened too, so the 3 bytes of text("AB")
        // become 6.
        wide += '\0';
    }
    return wide;
}

} // namespace

// The terminator is part of the value and counts in its size: text("AB") holds 3 bytes.
tProperty text(const std::string& value) {
    return rawBytes(value + '\0');
}

// Each string keeps its own terminator and one more ends the list: {"A", "BC"} gives A, 0, B, C,
// 0, 0, which is 6 bytes. An empty list is a single zero byte.
tProperty textList(std::initializer_list<std::string> values) {
    std::string bytes;
    for (const std::string& value : values) {
        bytes += value;
        bytes += '\0';
    }
    bytes += '\0';
    return rawBytes(bytes);
}

// Four bytes, lowest first, whatever the byte order of the machine running the test: 0x0102 gives
// 02 01 00 00.
tProperty number(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFFu);
    }
    return rawBytes(bytes);
}

// Takes the bytes as they stand and adds no terminator, so a test can script a text without one or
// a number of the wrong length. The other makers of readable values build on it.
tProperty rawBytes(const std::string& bytes) {
    tProperty property;
    property.kind = tProperty::tKind::value;
    property.bytes = bytes;
    return property;
}

// Separates the size a read claims from the bytes it has. readDeviceProperty reports and demands
// reportedSize; readInterfaceDeviceText goes by the real length of the bytes.
tProperty misreported(const std::string& bytes, std::uint32_t reportedSize) {
    tProperty property = rawBytes(bytes);
    property.sizeGiven = true;
    property.reportedSize = reportedSize;
    return property;
}

tProperty failing(std::uint32_t error) {
    tProperty property;
    property.kind = tProperty::tKind::failing;
    property.error = error;
    return property;
}

tProperty unsupported() {
    tProperty property;
    property.kind = tProperty::tKind::unsupported;
    return property;
}

tProperty vanished() {
    tProperty property;
    property.kind = tProperty::tKind::vanished;
    return property;
}

// No buffer is ever enough: readDeviceProperty tells a caller with 10 bytes to bring 11, and one
// with 11 to bring 12. A caller that retries until the value fits needs a limit of its own to
// stop.
tProperty growing() {
    tProperty property;
    property.kind = tProperty::tKind::growing;
    return property;
}

// Grows one byte per attempt until the buffer holds the bytes, then reads normally. With 3 bytes,
// readDeviceProperty answers a size query with 1, a buffer of 1 with 2 and a buffer of 2 with 3; a
// buffer of 3 succeeds. The kind is set after rawBytes, which sets it to value.
tProperty growingTo(const std::string& bytes) {
    tProperty property = rawBytes(bytes);
    property.kind = tProperty::tKind::growingTo;
    return property;
}

} // namespace nSimulation

namespace nPlatform {

// Checks the record first, then the buffer arguments, then the property number, and only then
// plays the scripted kind. A bad record therefore hides a scripted failure.
bool readDeviceProperty(tDeviceSet set, const tDeviceRecord& device, std::uint32_t property,
                        void* buffer, std::uint32_t bufferSize,
                        std::uint32_t* requiredSize) noexcept {
    return serveOnSet(
        tOperation::readDeviceProperty, set, [&](tDevices& d, const nSimulation::tSet& found) {
            // reserved is the position in the set counted from 1, as enumerateDevice stores it, so
            // a record left at zero is refused before the subtraction below.
            if (device.reserved == 0 || device.reserved > found.devices.size()) {
                return failWith(nSimulation::kErrorInvalidParameter, false);
            }
            if (buffer == nullptr && bufferSize != 0) {
                return failWith(nSimulation::kErrorInvalidData, false);
            }
            // Two steps: the record gives a position in the set, and the set gives an index in the
            // tree.
            const nSimulation::tProperty* value =
                nSimulation::propertyOf(d.tree[found.devices[device.reserved - 1]], property);
            if (value == nullptr) {
                return failWith(nSimulation::kErrorInvalidData, false);
            }
            if (value->kind == nSimulation::tProperty::tKind::unsupported) {
                // Fails without leaving an error number of its own.
                return false;
            }
            if (value->kind == nSimulation::tProperty::tKind::failing) {
                return failWith(value->error, false);
            }
            if (value->kind == nSimulation::tProperty::tKind::vanished ||
                value->kind == nSimulation::tProperty::tKind::growing) {
                if (requiredSize != nullptr) {
                    *requiredSize =
                        value->kind == nSimulation::tProperty::tKind::vanished ? 0 : bufferSize + 1;
                }
                return failWith(nSimulation::kErrorInsufficientBuffer, false);
            }
            if (value->kind == nSimulation::tProperty::tKind::growingTo &&
                (buffer == nullptr || bufferSize < value->bytes.size())) {
                if (requiredSize != nullptr) {
                    *requiredSize = bufferSize + 1;
                }
                return failWith(nSimulation::kErrorInsufficientBuffer, false);
            }
            const auto size = static_cast<std::uint32_t>(value->bytes.size());
            // From here on, size is what the value holds and needed is what the caller is told;
            // they differ only for a misreported value.
            const std::uint32_t needed = value->sizeGiven ? value->reportedSize : size;
            if (requiredSize != nullptr) {
                *requiredSize = needed;
            }
            // Without a buffer it is the size query; a buffer of the size
            // needed takes the value, a value of no bytes included.
            if (buffer == nullptr || bufferSize < needed) {
                return failWith(nSimulation::kErrorInsufficientBuffer, false);
            }
            // Copies the smaller of the two sizes, because needed may be wrong either way. For 4
            // bytes reported as 10, a buffer of 10 gets 4 and its rest stays untouched; reported
            // as 2, a buffer of 2 gets the first 2.
            std::memcpy(buffer, value->bytes.data(), size < bufferSize ? size : bufferSize);
            return true;
        });
}

bool readDeviceInstanceId(tDeviceSet set, const tDeviceRecord& device, char* buffer,
                          std::uint32_t bufferSize, std::uint32_t* requiredSize) noexcept {
    return serveOnSet(tOperation::readDeviceInstanceId, set,
                      [&](tDevices& d, const nSimulation::tSet& found) {
                          if (device.reserved == 0 || device.reserved > found.devices.size()) {
                              return failWith(nSimulation::kErrorInvalidParameter, false);
                          }
                          if (buffer == nullptr && bufferSize != 0) {
                              return failWith(nSimulation::kErrorInvalidParameter, false);
                          }
                          const unsigned treeIndex = found.devices[device.reserved - 1];
                          std::string id = d.tree[treeIndex].instanceId;
                          // A device scripted without an id gets one made from its tree index, so
                          // such devices still differ: index 7 becomes ROOT\SIMULATED\0007.
                          if (id.empty()) {
                              char number[16];
                              std::snprintf(number, sizeof number, "%04u", treeIndex);
                              id = std::string("ROOT\\SIMULATED\\") + number;
                          }
                          // One byte more than the text, for the terminator that c_str supplies to
                          // the copy below.
                          const auto needed = static_cast<std::uint32_t>(id.size() + 1);
                          if (requiredSize != nullptr) {
                              *requiredSize = needed;
                          }
                          if (buffer == nullptr || bufferSize < needed) {
                              return failWith(nSimulation::kErrorInsufficientBuffer, false);
                          }
                          std::memcpy(buffer, id.c_str(), needed);
                          return true;
                      });
}

// The property's bytes widened unit by unit (the simulated texts are
// Latin-1), or its wide value as it stands, from the present device with an
// enabled interface of the class at the path. Reads fail as readDeviceProperty
// fails; growing asks for two bytes more than it was given.
bool readInterfaceDeviceText(const tGuid& interfaceClass, const char* path, std::uint32_t property,
                             char16_t* buffer, std::uint32_t bufferBytes,
                             std::uint32_t* requiredBytes) noexcept {
    using tKind = nSimulation::tProperty::tKind;
    constexpr std::uint32_t kErrorNoSuchDeviceInterface = 0xE0000225;
    std::uint32_t injectedError = 0;
    if (nSimulation::nMachine::takeInjection(tOperation::readInterfaceDeviceText, injectedError)) {
        return failWith(injectedError, false);
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    for (const nSimulation::tSimulatedDevice& device : d.tree) {
        bool offers = false;
        for (const nSimulation::tSimulatedInterface& offered : device.interfaces) {
            // One enabled interface that matches both path and class is enough. Paths are compared
            // exactly, letter case included, and the null test comes first because a null path
            // must not reach the string comparison.
            offers = offers || (offered.enabled && path != nullptr && offered.path == path &&
                                std::memcmp(&offered.interfaceClass, &interfaceClass,
                                            sizeof interfaceClass) == 0);
        }
        if (!device.present || !offers) {
            continue;
        }
        // The nullopt arm makes the conditional yield a temporary optional. The reference keeps it
        // alive to the end of the loop body, so the pointer taken into it below stays valid.
        const std::optional<nSimulation::tProperty>& wide =
            property == kPropertyDeviceDescription ? device.wideDescription
            : property == kPropertyHardwareId      ? device.wideHardwareIds
                                                   : std::nullopt;
        // A scripted wide value takes precedence over the narrow one, including when its kind is a
        // failure.
        const nSimulation::tProperty* value =
            wide ? &*wide : nSimulation::propertyOf(device, property);
        if (value == nullptr) {
            return failWith(nSimulation::kErrorInvalidData, false);
        }
        if (value->kind == tKind::unsupported) {
            return false;
        }
        if (value->kind == tKind::failing) {
            return failWith(value->error, false);
        }
        if (value->kind == tKind::vanished || value->kind == tKind::growing) {
            if (requiredBytes != nullptr) {
                *requiredBytes = value->kind == tKind::vanished ? 0 : bufferBytes + 2;
            }
            return failWith(nSimulation::kErrorInsufficientBuffer, false);
        }
        // A wide value is already UTF-16 and must not be widened again. A growingTo value has no
        // step of its own here and is served like a plain one.
        const std::string bytes = wide ? value->bytes : nSimulation::widened(value->bytes);
        const auto needed = static_cast<std::uint32_t>(bytes.size());
        if (requiredBytes != nullptr) {
            *requiredBytes = needed;
        }
        // A null buffer counts as a size query whatever bufferBytes says, unlike in
        // readDeviceProperty, which refuses null with a nonzero size.
        if (buffer == nullptr || bufferBytes < needed) {
            return failWith(nSimulation::kErrorInsufficientBuffer, false);
        }
        std::memcpy(buffer, bytes.data(), needed);
        return true;
    }
    // Reached when no present device offers the path, which includes a device that setPresent has
    // taken away.
    return failWith(kErrorNoSuchDeviceInterface, false);
}

} // namespace nPlatform
