// SPDX-License-Identifier: MIT
// A text property of the device behind an interface path, as UTF-16, on
// Windows: for the host tool's chassis capture.
#include "platform/platform.h"

#include <windows.h>

#include <setupapi.h>

#include <cstring>

namespace nPlatform {

namespace {

// The device of the set that offers the interface at path; when there is
// none, `error` says why.
bool findInterfaceDevice(HDEVINFO set, const GUID& interfaceClass, const char* path,
                         SP_DEVINFO_DATA& device, DWORD& error) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD index = 0;
         SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, index, &interfaceData) != FALSE;
         ++index) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
            continue;
        }
        // One zero byte more than the system is told: the path always ends.
        auto* detail = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size + 1));
        if (detail == nullptr) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        device.cbSize = sizeof device;
        const bool found = SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, size,
                                                            nullptr, &device) != FALSE &&
                           lstrcmpiA(detail->DevicePath, path) == 0;
        HeapFree(GetProcessHeap(), 0, detail);
        if (found) {
            return true;
        }
    }
    return false;
}

} // namespace

bool readInterfaceDeviceText(const tGuid& interfaceClass, const char* path, std::uint32_t property,
                             char16_t* buffer, std::uint32_t bufferBytes,
                             std::uint32_t* requiredBytes) noexcept {
    static_assert(sizeof(char16_t) == sizeof(WCHAR), "UTF-16 units");
    constexpr DWORD kErrorNoSuchDeviceInterface = 0xE0000225;
    GUID windowsClass;
    std::memcpy(&windowsClass, &interfaceClass, sizeof windowsClass);
    HDEVINFO set = SetupDiGetClassDevsA(&windowsClass, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return false;
    }
    SP_DEVINFO_DATA device{};
    DWORD required = 0;
    BOOL done = FALSE;
    DWORD error = kErrorNoSuchDeviceInterface;
    if (findInterfaceDevice(set, windowsClass, path, device, error)) {
        done = SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr,
                                                 reinterpret_cast<BYTE*>(buffer), bufferBytes,
                                                 &required);
        error = GetLastError();
    }
    if (requiredBytes != nullptr) {
        *requiredBytes = required;
    }
    SetupDiDestroyDeviceInfoList(set);
    SetLastError(error);
    return done != FALSE;
}

} // namespace nPlatform
