// SPDX-License-Identifier: MIT
#include "protons/driver/win32U/tDeviceFinder.h"

#include "platform/platform.h"
#include "protons/cruntime/stringUtilities.h"
#include "protons/status/stlStatus.h"
#include "trace/tTrace.h"

#include <cstring>
#include <utility>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

namespace {

constexpr std::uint32_t kErrorInsufficientBuffer = 122;

// Releases a device information set when it goes out of scope.
class tSetHolder {
public:
    explicit tSetHolder(nPlatform::tDeviceSet openedSet) noexcept : set(openedSet) {}
    ~tSetHolder() {
        if (set != nullptr) {
            nPlatform::destroyDeviceSet(set);
        }
    }
    tSetHolder(const tSetHolder&) = delete;
    tSetHolder& operator=(const tSetHolder&) = delete;

    nPlatform::tDeviceSet set;
};

// A zero-filled property buffer from local memory, reused and regrown. One
// byte more than the system is told is kept, so that a text read into it is
// terminated even if the system stored none.
class tPropertyBuffer {
public:
    tPropertyBuffer() noexcept = default;
    ~tPropertyBuffer() { release(); }
    tPropertyBuffer(const tPropertyBuffer&) = delete;
    tPropertyBuffer& operator=(const tPropertyBuffer&) = delete;

    // Reads a property. The buffer is replaced by a larger one only while the
    // system asks for more room than it has (or there is no buffer yet), a
    // bounded number of times: a device removed since it was enumerated
    // answers "too small" with a size that never grows. Each read starts
    // from a zeroed buffer and is terminated at the size the system reported,
    // so nothing of an earlier device's value shows through. A failed read
    // sets kStatusSoftwareFault, a failed allocation kStatusMemoryFull;
    // returns whether the property was read.
    bool read(nPlatform::tDeviceSet set, const nPlatform::tDeviceRecord& device,
              std::uint32_t property, tStatus& status) noexcept {
        constexpr int kMostReads = 4;
        for (int reads = 0; reads < kMostReads; ++reads) {
            if (block != nullptr) {
                std::memset(block, 0, static_cast<std::size_t>(size) + 1);
            }
            std::uint32_t required = 0;
            nPlatform::setLastError(0);
            if (nPlatform::readDeviceProperty(set, device, property, block, size, &required)) {
                if (block != nullptr) {
                    static_cast<char*>(block)[required < size ? required : size] = '\0';
                }
                return true;
            }
            if (nPlatform::lastError() != kErrorInsufficientBuffer ||
                (required <= size && block != nullptr)) {
                break;
            }
            release();
            block = nPlatform::allocateLocal(static_cast<std::size_t>(required) + 1);
            if (block == nullptr) {
                QV_SET_STATUS(status, kStatusMemoryFull);
                return false;
            }
            size = required;
        }
        QV_SET_STATUS(status, kStatusSoftwareFault);
        return false;
    }

    const char* text() const noexcept { return static_cast<const char*>(block); }

private:
    void release() noexcept {
        if (block != nullptr) {
            nPlatform::freeLocal(block);
        }
        block = nullptr;
        size = 0;
    }

    void* block = nullptr;
    std::uint32_t size = 0;
};

// An interface detail record from the process heap, one zero byte longer
// than the system is told, so that its path always ends inside it.
class tDetailBuffer {
public:
    explicit tDetailBuffer(std::uint32_t size) noexcept
        : block(nPlatform::allocateHeap(static_cast<std::size_t>(size) + 1)) {}
    ~tDetailBuffer() {
        if (block != nullptr) {
            nPlatform::freeHeap(block);
        }
    }
    tDetailBuffer(const tDetailBuffer&) = delete;
    tDetailBuffer& operator=(const tDetailBuffer&) = delete;

    void* block;
};

constexpr nQVBRIXS100_tGUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Reads `digits` hexadecimal characters at position, if that many follow.
template <class tTarget>
void readField(const char* position, std::uint32_t digits, tTarget& target) noexcept {
    char field[9];
    for (std::uint32_t i = 0; i < digits; ++i) {
        if (position[i] == '\0') {
            return; // fewer characters than digits: the target keeps its value
        }
        field[i] = position[i];
    }
    field[digits] = '\0';
    target = static_cast<tTarget>(parseUnsigned(field, 16));
}

// The PCI identification of a hardware identifier such as
// PCI\VEN_ABCD&DEV_1234&SUBSYS_56789ABC&REV_02.
void parseHardwareId(const char* hardwareId, nQVBRIXS100_tDevice& record) noexcept {
    static const char kVendorTag[] = "PCI\\VEN_";
    const char* found = std::strstr(hardwareId, kVendorTag);
    if (found == nullptr) {
        return;
    }
    record.busType = nQVBRIXS100_kBusTypePci;
    record.vendorId = 0xFFFF;
    record.deviceId = 0xFFFF;
    record.subsystemVendorId = 0xFFFF;
    record.subsystemId = 0xFFFF;
    record.revision = 0xFF;

    const char* position = found + sizeof kVendorTag - 1;
    readField(position, 4, record.vendorId);
    if ((found = std::strstr(position, "DEV_")) == nullptr) {
        return;
    }
    position = found + 4;
    readField(position, 4, record.deviceId);
    if ((found = std::strstr(position, "SUBSYS_")) == nullptr) {
        return;
    }
    position = found + 7;
    std::uint32_t subsystem = 0xFFFFFFFFu;
    readField(position, 8, subsystem);
    record.subsystemVendorId = static_cast<std::uint16_t>(subsystem & 0xFFFF);
    record.subsystemId = static_cast<std::uint16_t>(subsystem >> 16);
    if ((found = std::strstr(position, "REV_")) == nullptr) {
        return;
    }
    readField(found + 4, 2, record.revision);
}

// Fills the record from the device's hardware identifier, bus number and
// address.
void fillFromRegistry(nQVBRIXS100_tDevice& record, nPlatform::tDeviceSet set,
                      const nPlatform::tDeviceRecord& device, tStatus& status) noexcept {
    if (status.isFatal()) {
        return;
    }
    tPropertyBuffer hardwareIds;
    if (!hardwareIds.read(set, device, nPlatform::kPropertyHardwareId, status)) {
        return;
    }
    // Only the first text of the list counts.
    parseHardwareId(hardwareIds.text() != nullptr ? hardwareIds.text() : "", record);
    if (record.busType != nQVBRIXS100_kBusTypePci) {
        return;
    }
    std::uint32_t busNumber = 0;
    if (!nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyBusNumber, &busNumber,
                                       sizeof busNumber, nullptr)) {
        QV_SET_STATUS(status, kStatusSoftwareFault);
        return;
    }
    record.bus = static_cast<std::uint8_t>(busNumber & 0xFF);
    std::uint32_t address = 0;
    if (!nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyAddress, &address,
                                       sizeof address, nullptr)) {
        QV_SET_STATUS(status, kStatusSoftwareFault);
        return;
    }
    record.device = static_cast<std::uint8_t>((address >> 16) & 0xFF);
    record.function = static_cast<std::uint8_t>(address & 0xFF);
}

bool matchesFilter(const char* descriptionFilter, const tPropertyBuffer& description) noexcept {
    return descriptionFilter == nullptr ||
           (description.text() != nullptr &&
            compareText(description.text(), descriptionFilter) == 0);
}

} // namespace

void tDeviceFinder::findDevices(const char* descriptionFilter,
                                const nQVBRIXS100_tGUID* interfaceGuid, tArray<tDevice>& devices,
                                tStatus& status) noexcept {
    if (status.isFatal()) {
        return;
    }
    if (isEqualGUID(interfaceGuid, &kNullGuid)) {
        findInAllClasses(descriptionFilter, devices, status);
        return;
    }
    const tSetHolder holder(nPlatform::openInterfaceDeviceSet(*interfaceGuid));
    if (holder.set == nullptr) {
        QV_SET_STATUS(status, kStatusSoftwareFault);
        return;
    }
    {
        tPropertyBuffer description;
        nPlatform::tDeviceRecord device{};
        for (std::uint32_t index = 0;
             status.isNotFatal() && nPlatform::enumerateDevice(holder.set, index, &device);
             ++index) {
            description.read(holder.set, device, nPlatform::kPropertyDeviceDescription, status);
            // A failed read does not end this pass; its error ends the loop
            // before the next device, and the list is emptied below.
            if (!matchesFilter(descriptionFilter, description)) {
                continue;
            }
            // The n-th device goes with the n-th interface of the class.
            nPlatform::tInterfaceRecord interfaceRecord{};
            if (!nPlatform::enumerateInterface(holder.set, *interfaceGuid, index,
                                               &interfaceRecord)) {
                const std::uint32_t error = nPlatform::lastError();
                getTrace()
                    .beginLine(kComponentName, __LINE__, __FILE__, 105, 0)
                    .tracef("SetupDiEnumDeviceInterfacesA failed at index %u: 0x%08X",
                            static_cast<unsigned>(index), static_cast<unsigned>(error))
                    .endLine();
                continue;
            }
            std::uint32_t detailSize = 0;
            nPlatform::setLastError(0);
            if (!nPlatform::readInterfaceDetail(holder.set, interfaceRecord, nullptr, 0,
                                                &detailSize) &&
                nPlatform::lastError() != kErrorInsufficientBuffer) {
                const std::uint32_t error = nPlatform::lastError();
                QV_SET_STATUS(status, kStatusSoftwareFault);
                getTrace()
                    .beginLine(kComponentName, __LINE__, __FILE__, 105, 0)
                    .tracef("SetupDiGetDeviceInterfaceDetailA failed: error = 0x%08X",
                            static_cast<unsigned>(error))
                    .endLine();
                break;
            }
            const tDetailBuffer detail(detailSize);
            if (detail.block == nullptr) {
                QV_SET_STATUS(status, kStatusMemoryFull);
                break;
            }
            // A record too short to hold a path counts as not read.
            const char* path = nPlatform::readInterfaceDetail(holder.set, interfaceRecord,
                                                              detail.block, detailSize, nullptr)
                                   ? nPlatform::interfaceDetailPath(detail.block, detailSize)
                                   : nullptr;
            if (path == nullptr) {
                QV_SET_STATUS(status, kStatusSoftwareFault);
                getTrace().beginLine(kComponentName, __LINE__, __FILE__, 104, 0)
                    << "SetupDiGetDeviceInterfaceDetailA query interface failed";
                getTrace().endLine();
                break;
            }
            nQVBRIXS100_tDevice record{};
            nQVBRIXS100_initializeDevice(&record, status);
            getTrace()
                .beginLine(kComponentName, __LINE__, __FILE__, 105, 0)
                .tracef("Device found: %s", descriptionFilter != nullptr ? descriptionFilter : "")
                .endLine();
            fillFromRegistry(record, holder.set, device, status);
            if (status.isNotFatal()) {
                tDevice descriptor(record, path, description.text(), *interfaceGuid);
                if (checkContainer(descriptor, status)) {
                    devices.append(std::move(descriptor));
                    checkContainer(devices, status);
                }
            }
        }
    }
    if (status.isFatal()) {
        devices.clear();
    }
}

void tDeviceFinder::findInAllClasses(const char* descriptionFilter, tArray<tDevice>& devices,
                                     tStatus& status) noexcept {
    const tSetHolder holder(nPlatform::openAllClassesDeviceSet());
    if (holder.set == nullptr) {
        QV_SET_STATUS(status, kStatusSoftwareFault);
        return;
    }
    {
        tArray<nQVBRIXS100_tGUID> searched;
        tArray<tDevice> found;
        tPropertyBuffer description;
        nPlatform::tDeviceRecord device{};
        for (std::uint32_t index = 0;
             status.isNotFatal() && nPlatform::enumerateDevice(holder.set, index, &device);
             ++index) {
            if (descriptionFilter != nullptr &&
                (!description.read(holder.set, device, nPlatform::kPropertyDeviceDescription,
                                   status) ||
                 !matchesFilter(descriptionFilter, description))) {
                continue;
            }
            // A device without a setup class has no class to search; taking the
            // null GUID for one would start this whole search again.
            bool known = isEqualGUID(&device.setupClass, &kNullGuid);
            for (const nQVBRIXS100_tGUID& setupClass : searched) {
                known = known || isEqualGUID(&setupClass, &device.setupClass);
            }
            if (known) {
                continue;
            }
            findDevices(descriptionFilter, &device.setupClass, found, status);
            for (tDevice& descriptor : found) {
                if (!devices.append(std::move(descriptor))) {
                    break;
                }
            }
            found.clear();
            if (checkContainer(devices, status)) {
                searched.append(device.setupClass);
                checkContainer(searched, status);
            }
        }
    }
    if (status.isFatal()) {
        devices.clear();
    }
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
