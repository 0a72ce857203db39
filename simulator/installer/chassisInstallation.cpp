#include "simulator/installer/chassisInstallation.h"

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

#include "simulator/driver/qvsimParameters.h"
#include "simulator/installer/driverService.h"
#include "simulator/installer/moduleDevices.h"
#include "simulator/installer/storedChassis.h"
#include "simulator/installer/tFailure.h"
#include "simulator/installer/win32Handles.h"

namespace nSetup {
namespace {

void deleteRegistryTree(const char* path) {
    LSTATUS result = RegDeleteTreeA(HKEY_LOCAL_MACHINE, path);
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        failWith(std::string("cannot delete ") + path, static_cast<DWORD>(result));
    }
}

} // namespace

void removeChassis(bool keepService) {
    removeAllModules();
    tServiceHandle manager(openManager());
    tServiceHandle service(openDriverService(manager.get()));
    if (service.get() != nullptr) {
        stopDriver(service.get());
    }
    deleteRegistryTree(kChassisKey);
    if (service.get() != nullptr && !keepService && !DeleteService(service.get())) {
        failWithLastError("cannot delete the service " QVSIM_SERVICE_NAME);
    }
    if (!keepService && !DeleteFileW(installedDriverPath().c_str()) &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
        failWithLastError("cannot delete the installed driver");
    }
}

void installChassis(const nChassis::tChassisDescription& chassis) {
    std::wstring source = driverNextToInstaller();
    removeChassis(true);
    std::wstring target = installedDriverPath();
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
        failWithLastError("cannot copy the driver into the system's drivers folder");
    }
    tServiceHandle manager(openManager());
    SC_HANDLE existing = openDriverService(manager.get());
    tServiceHandle service(existing != nullptr ? existing
                                               : createDriverService(manager.get(), target));
    storeChassis(chassis);
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < chassis.modules.size(); ++i) {
        createDevice(i);
        indices.push_back(i);
    }
    startDriver(service.get());
    waitForInterfaces(indices, true);
}

} // namespace nSetup
