// SPDX-License-Identifier: MIT
#include "simulator/installer/chassisInstallation.h"

#include <algorithm>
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

// Wine registers a module's interface in time that grows with the number of
// interfaces of the class, all while the service control manager waits for
// the driver's answer (10 s by default); modules are therefore started in
// batches, each sized to take about kBatchMilliseconds by the time the last
// batch took, at most kMaxBatch modules.
constexpr DWORD kBatchMilliseconds = 2000;
constexpr std::size_t kFirstBatch = 16;
constexpr std::size_t kMaxBatch = 64;

std::size_t nextBatch(DWORD milliseconds, std::size_t modules) {
    const DWORD each = std::max<DWORD>(1, milliseconds / static_cast<DWORD>(modules));
    return std::min(kMaxBatch, std::max<std::size_t>(1, kBatchMilliseconds / each));
}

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
    allowSlowDriverStarts();
    storeChassis(chassis);
    // The driver starts with no module; then each batch of devices is created
    // and started by one request to the running driver.
    startDriver(service.get());
    std::vector<std::size_t> indices;
    std::size_t batch = kFirstBatch;
    while (indices.size() < chassis.modules.size()) {
        const std::size_t end = std::min(chassis.modules.size(), indices.size() + batch);
        const std::size_t first = indices.size();
        for (std::size_t i = first; i < end; ++i) {
            createDevice(i);
            indices.push_back(i);
        }
        const DWORD start = GetTickCount();
        lookForNewDevices(service.get());
        batch = nextBatch(GetTickCount() - start, end - first);
    }
    waitForInterfaces(indices, true);
}

} // namespace nSetup
