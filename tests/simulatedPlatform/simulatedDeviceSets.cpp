// SPDX-License-Identifier: MIT
// The simulated device tree as the library lists it: the devices the tests
// add, the device information sets over them and the interfaces they offer.
#include "tests/simulatedPlatform/simulatedDevices.h"

#include "tests/simulatedPlatform/simulatedDeviceState.h"
#include "tests/simulatedPlatform/simulatedMachine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace nSimulation {
namespace {

// An interface record's flags: SPINT_ACTIVE.
constexpr std::uint32_t kInterfaceActive = 1;

// The detail record: a 4-byte size field (set as an x86 caller sets it),
// then the path.
constexpr std::size_t kDetailPathOffset = 4;
// The path offset of 4 plus one path byte, the same sum interfaceDetailPath takes as its minimum.
constexpr std::uint32_t kDetailSizeField = 5;

// Compares the raw bytes, which holds only as long as tGuid has no padding.
bool sameGuid(const nPlatform::tGuid& first, const nPlatform::tGuid& second) {
    return std::memcmp(&first, &second, sizeof first) == 0;
}

// Takes a snapshot: presence and enabled interfaces are judged now, and later calls of setPresent
// do not change a set already open. A null class takes in all present devices and lists no
// interfaces.
nPlatform::tDeviceSet openSet(tOperation operation, const nPlatform::tGuid* interfaceClass) {
    std::uint32_t injectedError = 0;
    if (nMachine::takeInjection(operation, injectedError)) {
        return failWith<nPlatform::tDeviceSet>(injectedError, nullptr);
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    tSet set;
    for (unsigned device = 0; device < d.tree.size(); ++device) {
        const tSimulatedDevice& scripted = d.tree[device];
        if (!scripted.present) {
            continue;
        }
        bool member = interfaceClass == nullptr;
        for (unsigned offer = 0; offer < scripted.interfaces.size(); ++offer) {
            const tSimulatedInterface& offered = scripted.interfaces[offer];
            if (interfaceClass != nullptr && sameGuid(offered.interfaceClass, *interfaceClass)) {
                // A disabled interface still makes its device a member, but is not itself listed.
                // The flag also keeps a device with two interfaces of the class from being listed
                // twice.
                member = true;
                if (offered.enabled) {
                    set.interfaces.push_back({device, offer});
                }
            }
        }
        if (member) {
            set.devices.push_back(device);
        }
    }
    // Each set gets a new id, so the handle of a destroyed set does not come to name a later one.
    const unsigned id = ++d.lastId;
    d.sets.emplace(id, std::move(set));
    return handleOf(id);
}

} // namespace

// Takes no lock, and the result points into d.sets: the caller must hold d.lock for as long as it
// uses the set.
const tSet* findSet(tDevices& d, nPlatform::tDeviceSet handle) {
    unsigned id = 0;
    if (!idOf(handle, id)) {
        return nullptr;
    }
    const auto found = d.sets.find(id);
    return found == d.sets.end() ? nullptr : &found->second;
}

// The returned index is the one setPresent takes and enumerateDevice reports as deviceInstance.
// Sets store such indices and not pointers, so the tree may grow while sets are open.
unsigned addDevice(const tSimulatedDevice& device) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    d.tree.push_back(device);
    return static_cast<unsigned>(d.tree.size() - 1);
}

// An index past the end is ignored.
void setPresent(unsigned index, bool present) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    if (index < d.tree.size()) {
        d.tree[index].present = present;
    }
}

} // namespace nSimulation

namespace nPlatform {

tDeviceSet openInterfaceDeviceSet(const tGuid& interfaceClass) noexcept {
    return nSimulation::openSet(tOperation::openInterfaceDeviceSet, &interfaceClass);
}

tDeviceSet openAllClassesDeviceSet() noexcept {
    return nSimulation::openSet(tOperation::openAllClassesDeviceSet, nullptr);
}

bool enumerateDevice(tDeviceSet set, std::uint32_t index, tDeviceRecord* device) noexcept {
    return serveOnSet(tOperation::enumerateDevice, set,
                      [&](tDevices& d, const nSimulation::tSet& found) {
                          if (device == nullptr) {
                              return failWith(nSimulation::kErrorInvalidParameter, false);
                          }
                          if (index >= found.devices.size()) {
                              return failWith(nSimulation::kErrorNoMoreItems, false);
                          }
                          const unsigned treeIndex = found.devices[index];
                          device->setupClass = d.tree[treeIndex].setupClass;
                          device->deviceInstance = treeIndex;
                          // The position in this set, from 1, so that 0 can mean an unfilled
                          // record. If tree device 3 is the first member, deviceInstance is 3 and
                          // reserved is 1. The record fits only the set it came from.
                          device->reserved = index + 1u;
                          return true;
                      });
}

bool enumerateInterface(tDeviceSet set, const tGuid& interfaceClass, std::uint32_t index,
                        tInterfaceRecord* interfaceRecord) noexcept {
    return serveOnSet(
        tOperation::enumerateInterface, set, [&](tDevices& d, const nSimulation::tSet& found) {
            if (interfaceRecord == nullptr) {
                return failWith(nSimulation::kErrorInvalidParameter, false);
            }
            std::uint32_t counted = 0;
            for (std::size_t position = 0; position < found.interfaces.size(); ++position) {
                const nSimulation::tInterfaceEntry& entry = found.interfaces[position];
                const nSimulation::tSimulatedInterface& offered =
                    d.tree[entry.device].interfaces[entry.offer];
                if (!nSimulation::sameGuid(offered.interfaceClass, interfaceClass)) {
                    continue;
                }
                // index counts only interfaces of the class asked for, while reserved keeps the
                // position in the whole list. With classes A, B, A, index 1 of class A is found at
                // position 2 and stored as 3.
                if (counted++ == index) {
                    interfaceRecord->interfaceClass = offered.interfaceClass;
                    // A constant is enough, since openSet lists only interfaces enabled at that
                    // time.
                    interfaceRecord->flags = nSimulation::kInterfaceActive;
                    interfaceRecord->reserved = position + 1u;
                    return true;
                }
            }
            return failWith(nSimulation::kErrorNoMoreItems, false);
        });
}

bool readInterfaceDetail(tDeviceSet set, const tInterfaceRecord& interfaceRecord, void* detail,
                         std::uint32_t detailSize, std::uint32_t* requiredSize) noexcept {
    return serveOnSet(
        tOperation::readInterfaceDetail, set, [&](tDevices& d, const nSimulation::tSet& found) {
            if (interfaceRecord.reserved == 0 ||
                interfaceRecord.reserved > found.interfaces.size()) {
                return failWith(nSimulation::kErrorInvalidParameter, false);
            }
            if (detail == nullptr && detailSize != 0) {
                return failWith(nSimulation::kErrorInvalidUserBuffer, false);
            }
            const nSimulation::tInterfaceEntry& entry =
                found.interfaces[interfaceRecord.reserved - 1];
            const nSimulation::tSimulatedInterface& offer =
                d.tree[entry.device].interfaces[entry.offer];
            const std::string& path = offer.path;
            // A path of 10 characters needs 4 + 10 + 1 = 15 bytes, or 14 when the test scripts it
            // without a terminator.
            const auto needed = static_cast<std::uint32_t>(
                nSimulation::kDetailPathOffset + path.size() + (offer.terminated ? 1 : 0));
            if (requiredSize != nullptr) {
                *requiredSize = needed;
            }
            // The size query ends here as well: a null detail comes with size 0, and needed is at
            // least 4.
            if (detailSize < needed) {
                return failWith(nSimulation::kErrorInsufficientBuffer, false);
            }
            auto* bytes = static_cast<unsigned char*>(detail);
            std::memcpy(bytes, &nSimulation::kDetailSizeField, sizeof(std::uint32_t));
            // The length comes from needed, so the terminator of c_str is copied only when the
            // offer is a terminated one.
            std::memcpy(bytes + nSimulation::kDetailPathOffset, path.c_str(),
                        needed - nSimulation::kDetailPathOffset);
            return true;
        });
}

// The smallest record with a path has 5 bytes: the size field and one character. No terminator is
// looked for, so a caller must keep within detailSize - 4 bytes of the result.
const char* interfaceDetailPath(const void* detail, std::uint32_t detailSize) noexcept {
    if (detailSize < nSimulation::kDetailPathOffset + 1) {
        return nullptr;
    }
    return static_cast<const char*>(detail) + nSimulation::kDetailPathOffset;
}

void destroyDeviceSet(tDeviceSet set) noexcept {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    unsigned id = 0;
    if (!nSimulation::idOf(set, id) || d.sets.erase(id) == 0) {
        // With no result to return, a handle that names no open set, such as one destroyed twice,
        // is counted instead.
        ++d.releaseFaults;
    }
}

} // namespace nPlatform
