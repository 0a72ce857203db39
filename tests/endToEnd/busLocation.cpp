// SPDX-License-Identifier: MIT
#include "tests/endToEnd/busLocation.h"

#include <cstring>

namespace nBusLocation {

// Null until a test stores the import that readProperty replaced; set it before the first read of
// another property, because readProperty calls straight through it.
tReadProperty readFromSetupApi = nullptr;
std::vector<std::pair<DWORD, DWORD>> answered;

BOOL WINAPI readProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property, PDWORD type,
                         PBYTE buffer, DWORD size, PDWORD required) {
    if (property != SPDRP_BUSNUMBER && property != SPDRP_ADDRESS) {
        return readFromSetupApi(set, device, property, type, buffer, size, required);
    }
    HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    DWORD value = 0;
    DWORD valueSize = sizeof value;
    LSTATUS result =
        RegQueryValueExA(key, property == SPDRP_BUSNUMBER ? "BusNumber" : "Address", nullptr,
                         nullptr, reinterpret_cast<BYTE*>(&value), &valueSize);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || size < sizeof value) {
        // The registry call returns its error instead of setting the last error, so it is stored
        // here for callers that ask GetLastError, as they would after SetupAPI.
        SetLastError(result != ERROR_SUCCESS ? static_cast<DWORD>(result)
                                             : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, &value, sizeof value);
    if (type != nullptr) {
        *type = REG_DWORD;
    }
    if (required != nullptr) {
        *required = sizeof value;
    }
    // Reached only on success, so a read refused for a small buffer leaves no entry.
    answered.emplace_back(property, value);
    return TRUE;
}

} // namespace nBusLocation
