// SPDX-License-Identifier: MIT
#include "simulator/installer/storedChassis.h"

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "simulator/installer/moduleNames.h"
#include "simulator/installer/registryValues.h"
#include "simulator/installer/tFailure.h"
#include "simulator/installer/win32Handles.h"

namespace nSetup {

using nChassis::tChassisDescription;
using nChassis::tModuleDescription;

void storeChassis(const tChassisDescription& chassis) {
    // The chassis' own key, there also when it has no module.
    tRegistryKey chassisKey;
    const LSTATUS created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kChassisKey, 0, nullptr, 0,
                                            KEY_WRITE, nullptr, chassisKey.receive(), nullptr);
    if (created != ERROR_SUCCESS) {
        failWith(std::string("cannot create ") + kChassisKey, static_cast<DWORD>(created));
    }
    for (std::size_t i = 0; i < chassis.modules.size(); ++i) {
        const tModuleDescription& module = chassis.modules[i];
        std::string path = std::string(kChassisKey) + "\\" + moduleKeyName(i);
        tRegistryKey key;
        LSTATUS result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                         nullptr, key.receive(), nullptr);
        if (result != ERROR_SUCCESS) {
            failWith("cannot create " + path, static_cast<DWORD>(result));
        }
        // A one-entry list of texts, and a text, each with its NUL units.
        std::u16string hardwareIds(module.hardwareId.begin(), module.hardwareId.end());
        std::vector<std::uint8_t> hardwareIdBytes =
            nChassis::encodeText(hardwareIds + u'\0' + u'\0');
        setValue(key.get(), "HardwareID", REG_MULTI_SZ, hardwareIdBytes.data(),
                 hardwareIdBytes.size(), path);
        std::vector<std::uint8_t> description = nChassis::encodeText(module.description + u'\0');
        setValue(key.get(), "DeviceDesc", REG_SZ, description.data(), description.size(), path);
        setBinary(key.get(), QVSIM_VALUE_IDENTITY,
                  std::vector<std::uint8_t>(module.identity.begin(), module.identity.end()), path);
        setBinary(key.get(), QVSIM_VALUE_MANUFACTURER, nChassis::encodeText(module.manufacturer),
                  path);
        setBinary(key.get(), QVSIM_VALUE_DEVICE, nChassis::encodeText(module.device), path);
        setBinary(key.get(), QVSIM_VALUE_REQUESTS, nChassis::encodeAnswers(module.answers), path);
    }
}

std::size_t installedModuleCount() {
    tRegistryKey key;
    LSTATUS result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChassisKey, 0, KEY_READ, key.receive());
    // A missing key means that nothing was installed, so this case gets advice instead of a system
    // error.
    if (result == ERROR_FILE_NOT_FOUND) {
        throw tFailure{"no chassis is installed (run: qvsim-setup install FILE)"};
    }
    if (result != ERROR_SUCCESS) {
        failWith(std::string("cannot open ") + kChassisKey, static_cast<DWORD>(result));
    }
    DWORD count = 0;
    // Counts direct subkeys only, so any other key placed under kChassisKey would count as a
    // module.
    result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) {
        failWith(std::string("cannot read ") + kChassisKey, static_cast<DWORD>(result));
    }
    return count;
}

} // namespace nSetup
