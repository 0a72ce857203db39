// SPDX-License-Identifier: MIT
// Device information sets (SetupAPI), on Windows.
#include "platform/platform.h"

#include <windows.h>

#include <setupapi.h>

#include <cstddef>
#include <cstring>

namespace nPlatform {

// SetupAPI refuses any size field but the sizeof() of its own records: on x86
// (byte-packed) they are 28, 28 and 5 bytes; on x64 32, 32 and 8.
#if defined(_WIN64)
static_assert(sizeof(SP_DEVINFO_DATA) == 32, "x64 device record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 32, "x64 interface record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 8, "x64 interface detail record");
#else
static_assert(sizeof(SP_DEVINFO_DATA) == 28, "x86 device record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 28, "x86 interface record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 5, "x86 interface detail record");
#endif
// The path starts at byte 4 on both platforms, although the record's sizeof is 5 or 8. Path
// offsets must therefore come from offsetof, never from sizeof.
static_assert(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) == sizeof(DWORD),
              "the device path follows the size field");

// The two GUID conversions below copy raw bytes with memcpy, which is right only while size and
// field offsets agree.
static_assert(sizeof(GUID) == sizeof(tGuid) && offsetof(GUID, Data2) == offsetof(tGuid, data2) &&
                  offsetof(GUID, Data3) == offsetof(tGuid, data3) &&
                  offsetof(GUID, Data4) == offsetof(tGuid, data4),
              "the portable GUID has the Windows layout");
static_assert(sizeof(DWORD) == sizeof(std::uint32_t), "DWORD is 32 bits");
static_assert(sizeof(ULONG_PTR) == sizeof(std::uintptr_t), "ULONG_PTR is pointer-sized");
static_assert((DIGCF_PRESENT | DIGCF_DEVICEINTERFACE) == 0x12 &&
                  (DIGCF_PRESENT | DIGCF_ALLCLASSES) == 6,
              "the set flags");
// readDeviceProperty hands its property number to SetupAPI without translation, so the portable
// constants must equal the SPDRP values.
static_assert(SPDRP_DEVICEDESC == kPropertyDeviceDescription &&
                  SPDRP_HARDWAREID == kPropertyHardwareId &&
                  SPDRP_BUSNUMBER == kPropertyBusNumber && SPDRP_ADDRESS == kPropertyAddress,
              "the property numbers");

namespace {

GUID toWindows(const tGuid& guid) noexcept {
    GUID windowsGuid;
    std::memcpy(&windowsGuid, &guid, sizeof windowsGuid);
    return windowsGuid;
}

tGuid fromWindows(const GUID& windowsGuid) noexcept {
    tGuid guid;
    std::memcpy(&guid, &windowsGuid, sizeof guid);
    return guid;
}

// Rebuilds the system's record from the portable one. The reserved field has to travel with it
// unchanged, because SetupAPI uses it to find the device again within its set.
SP_DEVINFO_DATA toWindows(const tDeviceRecord& device) noexcept {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    data.ClassGuid = toWindows(device.setupClass);
    data.DevInst = device.deviceInstance;
    data.Reserved = device.reserved;
    return data;
}

SP_DEVICE_INTERFACE_DATA toWindows(const tInterfaceRecord& interfaceRecord) noexcept {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    data.InterfaceClassGuid = toWindows(interfaceRecord.interfaceClass);
    data.Flags = interfaceRecord.flags;
    data.Reserved = interfaceRecord.reserved;
    return data;
}

// SetupDiGetClassDevs reports failure as INVALID_HANDLE_VALUE, not null; mapping it here lets
// callers test every set against null.
tDeviceSet fromWindows(HDEVINFO set) noexcept {
    return set == INVALID_HANDLE_VALUE ? nullptr : set;
}

} // namespace

tDeviceSet openInterfaceDeviceSet(const tGuid& interfaceClass) noexcept {
    const GUID windowsClass = toWindows(interfaceClass);
    // With DIGCF_DEVICEINTERFACE the GUID is taken as an interface class; without that flag
    // SetupAPI would read it as a setup class.
    return fromWindows(SetupDiGetClassDevsA(&windowsClass, nullptr, nullptr,
                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
}

tDeviceSet openAllClassesDeviceSet() noexcept {
    return fromWindows(
        SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
}

bool enumerateDevice(tDeviceSet set, std::uint32_t index, tDeviceRecord* device) noexcept {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    // The end of the list and a real failure both return false. The system's error number tells
    // them apart: ERROR_NO_MORE_ITEMS marks the end. *device is written only on success.
    if (SetupDiEnumDeviceInfo(set, index, &data) == FALSE) {
        return false;
    }
    device->setupClass = fromWindows(data.ClassGuid);
    device->deviceInstance = data.DevInst;
    device->reserved = data.Reserved;
    return true;
}

bool readDeviceProperty(tDeviceSet set, const tDeviceRecord& device, std::uint32_t property,
                        void* buffer, std::uint32_t bufferSize,
                        std::uint32_t* requiredSize) noexcept {
    SP_DEVINFO_DATA data = toWindows(device);
    // Starts from the caller's value, so a call that fails without storing a size hands that value
    // back unchanged. If the caller passes 64 and the system writes nothing, 64 remains.
    DWORD required = requiredSize != nullptr ? *requiredSize : 0;
    const BOOL done = SetupDiGetDeviceRegistryPropertyA(
        set, &data, property, nullptr, static_cast<BYTE*>(buffer), bufferSize,
        requiredSize != nullptr ? &required : nullptr);
    // Copied back on failure too, since the size query is a call that fails with the needed size
    // stored.
    if (requiredSize != nullptr) {
        *requiredSize = required;
    }
    return done != FALSE;
}

bool enumerateInterface(tDeviceSet set, const tGuid& interfaceClass, std::uint32_t index,
                        tInterfaceRecord* interfaceRecord) noexcept {
    const GUID windowsClass = toWindows(interfaceClass);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // The null device argument makes the index run over the interfaces of all devices in the set,
    // not those of a single one.
    if (SetupDiEnumDeviceInterfaces(set, nullptr, &windowsClass, index, &data) == FALSE) {
        return false;
    }
    interfaceRecord->interfaceClass = fromWindows(data.InterfaceClassGuid);
    interfaceRecord->flags = data.Flags;
    interfaceRecord->reserved = data.Reserved;
    return true;
}

bool readInterfaceDetail(tDeviceSet set, const tInterfaceRecord& interfaceRecord, void* detail,
                         std::uint32_t detailSize, std::uint32_t* requiredSize) noexcept {
    SP_DEVICE_INTERFACE_DATA data = toWindows(interfaceRecord);
    auto* detailData = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detail);
    // The size field takes the fixed sizeof of the record, 5 or 8, not the length of the buffer,
    // and SetupAPI checks it before filling anything. The size query passes no buffer and skips
    // this; a buffer under 4 bytes is skipped as well, because the field would not fit in it.
    if (detailData != nullptr && detailSize >= sizeof detailData->cbSize) {
        detailData->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    }
    DWORD required = requiredSize != nullptr ? *requiredSize : 0;
    const BOOL done = SetupDiGetDeviceInterfaceDetailA(
        set, &data, detailData, detailSize, requiredSize != nullptr ? &required : nullptr, nullptr);
    if (requiredSize != nullptr) {
        *requiredSize = required;
    }
    return done != FALSE;
}

bool readDeviceInstanceId(tDeviceSet set, const tDeviceRecord& device, char* buffer,
                          std::uint32_t bufferSize, std::uint32_t* requiredSize) noexcept {
    SP_DEVINFO_DATA data = toWindows(device);
    // Unlike the two readers above, this one starts from 0, so a failure that stores no size
    // leaves 0 in *requiredSize rather than the caller's old value.
    DWORD required = 0;
    const BOOL done = SetupDiGetDeviceInstanceIdA(set, &data, buffer, bufferSize, &required);
    if (requiredSize != nullptr) {
        *requiredSize = required;
    }
    return done != FALSE;
}

const char* interfaceDetailPath(const void* detail, std::uint32_t detailSize) noexcept {
    // The limit is 4 + 1 = 5 bytes: the size field and at least one path character. A record of 4
    // bytes gives null, one of 5 gives a path. The limit is the same on x64, where sizeof is 8.
    if (detailSize < offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + 1) {
        return nullptr;
    }
    return static_cast<const SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detail)->DevicePath;
}

// Device and interface records enumerated from the set refer to its contents, so they must not be
// passed to SetupAPI once it is destroyed.
void destroyDeviceSet(tDeviceSet set) noexcept {
    SetupDiDestroyDeviceInfoList(set);
}

} // namespace nPlatform
