// SPDX-License-Identifier: MIT
#include "simulator/installer/moduleDevices.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <setupapi.h>

#include "simulator/driver/qvsimParameters.h"
#include "simulator/installer/driverService.h"
#include "simulator/installer/moduleNames.h"
#include "simulator/installer/registryValues.h"
#include "simulator/installer/serviceState.h"
#include "simulator/installer/storedChassis.h"
#include "simulator/installer/tFailure.h"
#include "simulator/installer/win32Handles.h"

namespace nSetup {
namespace {

const GUID kInterfaceClass = QVSIM_INTERFACE_CLASS_INIT;
// The modules are filed under the setup class of system devices.
const GUID kSetupClass = {
    0x4d36e97d, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

constexpr std::size_t kMaxDeviceIdLength = 200; // MAX_DEVICE_ID_LEN of the configuration manager

// Devices the driver removes in one request: a few milliseconds each, well
// inside the time Wine's service control manager waits for the request.
constexpr std::size_t kRemovalBatch = 64;

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool isDevicePresent(std::size_t index) {
    tDeviceSet set(SetupDiCreateDeviceInfoList(&kSetupClass, nullptr));
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    return SetupDiOpenDeviceInfoA(set.get(), instanceId(index).c_str(), nullptr, 0, &data) != 0;
}

// The driver's service, or null when it is not installed or does not run.
SC_HANDLE runningDriver(SC_HANDLE manager) {
    SC_HANDLE service = openDriverService(manager);
    if (service != nullptr &&
        settledServiceState(service, "cannot take modules out") != SERVICE_RUNNING) {
        CloseServiceHandle(service);
        service = nullptr;
    }
    return service;
}

// Instance IDs (upper case) of the devices with an active interface of the modules' class.
std::set<std::string> devicesWithInterface() {
    std::set<std::string> found;
    tDeviceSet set(SetupDiGetClassDevsA(&kInterfaceClass, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD i = 0;
         SetupDiEnumDeviceInterfaces(set.get(), nullptr, &kInterfaceClass, i, &interfaceData);
         ++i) {
        SP_DEVINFO_DATA data{};
        data.cbSize = sizeof data;
        char id[kMaxDeviceIdLength];
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailA(set.get(), &interfaceData, nullptr, 0, &size, &data);
        if ((interfaceData.Flags & SPINT_ACTIVE) != 0 &&
            SetupDiGetDeviceInstanceIdA(set.get(), &data, id, sizeof id, nullptr)) {
            found.insert(upperCase(id));
        }
    }
    return found;
}

void waitForDeviceInterfaces(const std::vector<std::string>& ids, bool present) {
    const DWORD start = GetTickCount();
    for (;;) {
        const std::set<std::string> found = devicesWithInterface();
        const auto waiting = std::find_if(ids.begin(), ids.end(), [&](const std::string& id) {
            return (found.count(id) != 0) != present;
        });
        if (waiting == ids.end()) {
            return;
        }
        if (GetTickCount() - start > kWaitMilliseconds) {
            throw tFailure{"the interface of " + *waiting + " " +
                           (present ? "did not appear" : "did not go away") + " within " +
                           std::to_string(kWaitMilliseconds / 1000) +
                           " s (WINEDEBUG=+ntoskrnl,+plugplay shows why)"};
        }
        Sleep(10);
    }
}

// Removes the devices whose instance IDs pass the filter. SetupAPI's removal
// asks the driver to look for devices once per device, and ignores its
// failure; instead, a batch at a time, the devices lose their service value
// and one request has the driver remove them all; once their interfaces are
// gone, SetupAPI removes them from the registry, with their interfaces,
// without asking the driver. Wine's service for the driver goes on removing
// them after the request returns: keys removed before it is done have been
// seen to leave a device that SetupAPI still lists and no driver serves,
// which a later plug took for the module itself.
template <typename tFilter>
void removeDevices(tFilter filter) {
    tDeviceSet set(SetupDiGetClassDevsA(nullptr, "ROOT", nullptr, DIGCF_ALLCLASSES));
    std::vector<std::pair<SP_DEVINFO_DATA, std::string>> chosen;
    std::vector<std::string> ids; // of the chosen, upper case
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set.get(), i, &data); ++i) {
        char id[kMaxDeviceIdLength];
        if (SetupDiGetDeviceInstanceIdA(set.get(), &data, id, sizeof id, nullptr) &&
            filter(upperCase(id))) {
            chosen.emplace_back(data, id);
            ids.push_back(upperCase(id));
        }
    }
    tServiceHandle manager(openManager());
    tServiceHandle driver(runningDriver(manager.get()));
    for (std::size_t first = 0; first < chosen.size(); first += kRemovalBatch) {
        const std::size_t end = std::min(chosen.size(), first + kRemovalBatch);
        for (std::size_t i = first; i < end; ++i) {
            static const BYTE none[] = "";
            if (!SetupDiSetDeviceRegistryPropertyA(set.get(), &chosen[i].first, SPDRP_SERVICE, none,
                                                   sizeof none)) {
                failWithLastError("cannot detach device " + chosen[i].second + " from its driver");
            }
        }
        if (driver.get() != nullptr) {
            lookForNewDevices(driver.get());
        }
    }
    if (driver.get() != nullptr) {
        waitForDeviceInterfaces(ids, false);
    }
    for (auto& device : chosen) {
        if (!SetupDiRemoveDevice(set.get(), &device.first)) {
            failWithLastError("cannot remove device " + device.second);
        }
    }
}

} // namespace

void createDevice(std::size_t index) {
    std::string path = std::string(kChassisKey) + "\\" + moduleKeyName(index);
    tRegistryKey stored;
    LSTATUS result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, stored.receive());
    if (result != ERROR_SUCCESS) {
        failWith("cannot open " + path, static_cast<DWORD>(result));
    }
    std::string id = instanceId(index);
    tDeviceSet set(SetupDiCreateDeviceInfoList(&kSetupClass, nullptr));
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiCreateDeviceInfoA(set.get(), id.c_str(), &kSetupClass, nullptr, nullptr, 0,
                                  &data)) {
        failWithLastError("cannot create device " + id);
    }
    for (auto property : {std::make_pair(DWORD{SPDRP_HARDWAREID}, "HardwareID"),
                          std::make_pair(DWORD{SPDRP_DEVICEDESC}, "DeviceDesc")}) {
        std::vector<std::uint8_t> value = readValue(stored.get(), property.second, path);
        if (!SetupDiSetDeviceRegistryPropertyW(set.get(), &data, property.first, value.data(),
                                               static_cast<DWORD>(value.size()))) {
            failWithLastError(std::string("cannot set ") + property.second + " of " + id);
        }
    }
    static const char service[] = QVSIM_SERVICE_NAME;
    if (!SetupDiSetDeviceRegistryPropertyA(set.get(), &data, SPDRP_SERVICE,
                                           reinterpret_cast<const BYTE*>(service),
                                           sizeof service) ||
        !SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set.get(), &data)) {
        failWithLastError("cannot register device " + id);
    }
    tRegistryKey parameters(SetupDiCreateDevRegKeyA(set.get(), &data, DICS_FLAG_GLOBAL, 0,
                                                    DIREG_DEV, nullptr, nullptr));
    if (parameters.get() == INVALID_HANDLE_VALUE) {
        failWithLastError("cannot create the parameters of device " + id);
    }
    const std::string where = id + "\\Device Parameters";
    std::vector<std::uint8_t> identity = readValue(stored.get(), QVSIM_VALUE_IDENTITY, path);
    if (identity.size() != QVSIM_IDENTITY_SIZE) {
        throw tFailure{path + ": the identity record is not " +
                       std::to_string(QVSIM_IDENTITY_SIZE) + " bytes long"};
    }
    setBinary(parameters.get(), QVSIM_VALUE_IDENTITY, identity, where);
    for (const char* name : {QVSIM_VALUE_MANUFACTURER, QVSIM_VALUE_DEVICE, QVSIM_VALUE_REQUESTS}) {
        setBinary(parameters.get(), name, readValue(stored.get(), name, path), where);
    }
    const DWORD busNumber = identity[0];
    const DWORD address = static_cast<DWORD>(identity[1]) << 16 | identity[2];
    setValue(parameters.get(), QVSIM_VALUE_BUS_NUMBER, REG_DWORD, &busNumber, sizeof busNumber,
             where);
    setValue(parameters.get(), QVSIM_VALUE_ADDRESS, REG_DWORD, &address, sizeof address, where);
}

void removeAllModules() {
    removeDevices([](const std::string& id) { return id.rfind(QVSIM_DEVICE_PREFIX, 0) == 0; });
}

void waitForInterfaces(const std::vector<std::size_t>& indices, bool present) {
    std::vector<std::string> ids;
    for (std::size_t index : indices) {
        ids.push_back(instanceId(index));
    }
    waitForDeviceInterfaces(ids, present);
}

void unplugModule(std::size_t index) {
    if (!isDevicePresent(index)) {
        throw tFailure{"module " + std::to_string(index) + " is not plugged in"};
    }
    std::string id = instanceId(index);
    removeDevices([&id](const std::string& candidate) { return candidate == id; });
}

void plugModule(std::size_t index) {
    if (isDevicePresent(index)) {
        throw tFailure{"module " + std::to_string(index) + " is plugged in already"};
    }
    createDevice(index);
    tServiceHandle manager(openManager());
    tServiceHandle service(openDriverService(manager.get()));
    if (service.get() == nullptr) {
        throw tFailure{"the driver is not installed (run: qvsim-setup install FILE)"};
    }
    startDriver(service.get());
    waitForInterfaces({index}, true);
}

} // namespace nSetup
