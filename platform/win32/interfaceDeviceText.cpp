// SPDX-License-Identifier: MIT
// A text property of the device behind an interface path, as UTF-16, on
// Windows: for the host tool's chassis capture.
#include "platform/platform.h"

#include <windows.h>

#include <setupapi.h>

#include <cstring>
#include <vector>

namespace nPlatform {

namespace {

// The device of the set that offers the interface at path.
bool findInterfaceDevice(HDEVINFO set, const GUID& interfaceClass, const char* path,
                         SP_DEVINFO_DATA& device) {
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
        std::vector<unsigned char> block(size + 1, 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        device.cbSize = sizeof device;
        if (SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, size, nullptr, &device) !=
                FALSE &&
            lstrcmpiA(detail->DevicePath, path) == 0) {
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
    try {
        if (findInterfaceDevice(set, windowsClass, path, device)) {
            done = SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr,
                                                     reinterpret_cast<BYTE*>(buffer), bufferBytes,
                                                     &required);
            error = GetLastError();
        }
    } catch (...) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (requiredBytes != nullptr) {
        *requiredBytes = required;
    }
    SetupDiDestroyDeviceInfoList(set);
    SetLastError(error);
    return done != FALSE;
}

} // namespace nPlatform
