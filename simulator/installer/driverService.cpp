#include "simulator/installer/driverService.h"

#include "simulator/driver/qvsimParameters.h"
#include "simulator/installer/tFailure.h"
#include "simulator/installer/unicodeText.h"

namespace nSetup {
namespace {

// Wine's service control that makes a loaded driver's service enumerate its
// root devices again; SetupAPI sends the same when it removes a device.
constexpr DWORD kReenumerateRootDevices = 128;

DWORD serviceState(SC_HANDLE service) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) {
        failWithLastError("cannot query the service " QVSIM_SERVICE_NAME);
    }
    return status.dwCurrentState;
}

} // namespace

std::wstring installedDriverPath() {
    wchar_t directory[MAX_PATH];
    UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        failWithLastError("cannot find the system directory");
    }
    return std::wstring(directory) + L"\\drivers\\" QVSIM_WIDE(QVSIM_DRIVER_FILE);
}

std::wstring driverNextToInstaller() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) {
            failWithLastError("cannot find the installer's own path");
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(2 * path.size());
    }
    path.erase(path.find_last_of(L"\\/") + 1);
    path += QVSIM_WIDE(QVSIM_DRIVER_FILE);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        failWithLastError("the driver " +
                          nChassis::toUtf8(std::u16string(path.begin(), path.end())) +
                          " is missing");
    }
    return path;
}

SC_HANDLE openManager() {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        failWithLastError("cannot open the service control manager");
    }
    return manager;
}

SC_HANDLE openDriverService(SC_HANDLE manager) {
    SC_HANDLE service = OpenServiceA(manager, QVSIM_SERVICE_NAME, SERVICE_ALL_ACCESS);
    if (service == nullptr && GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST) {
        failWithLastError("cannot open the service " QVSIM_SERVICE_NAME);
    }
    return service;
}

SC_HANDLE createDriverService(SC_HANDLE manager, const std::wstring& driverPath) {
    SC_HANDLE service = CreateServiceW(
        manager, QVSIM_WIDE(QVSIM_SERVICE_NAME), L"Simulated PXI Express modules",
        SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
        driverPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service == nullptr) {
        failWithLastError("cannot create the service " QVSIM_SERVICE_NAME);
    }
    return service;
}

void stopDriver(SC_HANDLE service) {
    if (serviceState(service) == SERVICE_STOPPED) {
        return;
    }
    SERVICE_STATUS status{};
    if (!ControlService(service, SERVICE_CONTROL_STOP, &status) &&
        GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
        failWithLastError("cannot stop the driver");
    }
    DWORD start = GetTickCount();
    while (serviceState(service) != SERVICE_STOPPED) {
        if (GetTickCount() - start > kWaitMilliseconds) {
            throw tFailure{"the driver did not stop"};
        }
        Sleep(10);
    }
}

void startDriver(SC_HANDLE service) {
    if (serviceState(service) == SERVICE_RUNNING) {
        SERVICE_STATUS status{};
        if (!ControlService(service, kReenumerateRootDevices, &status)) {
            failWithLastError("cannot have the driver look for new devices");
        }
    } else if (!StartServiceA(service, 0, nullptr)) {
        failWithLastError("cannot start the driver");
    }
}

} // namespace nSetup
