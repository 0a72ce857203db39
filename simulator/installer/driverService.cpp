// SPDX-License-Identifier: MIT
#include "simulator/installer/driverService.h"

#include <cstdlib>

#include "chassisFormat/unicodeText.h"
#include "simulator/driver/qvsimParameters.h"
#include "simulator/installer/serviceState.h"
#include "simulator/installer/tFailure.h"
#include "simulator/installer/win32Handles.h"

namespace nSetup {
namespace {

// Wine's service control that makes a loaded driver's service enumerate its
// root devices again: it starts the devices it has not seen and removes those
// that are gone. SetupAPI sends the same when it removes a device.
constexpr DWORD kReenumerateRootDevices = 128;

// How long Wine's service control manager waits for a service to answer a
// request, starting it included. Starting the driver at the start of a
// session enumerates every module, and Wine registers each module's interface
// in time that grows with the number of interfaces of the class: 256 modules
// take tens of seconds, far beyond the default of 10 s, and up to 170 s on a
// loaded machine; the bound leaves more than three times that.
constexpr DWORD kServiceRequestMilliseconds = 600000;

[[noreturn]] void failLeavingState(const std::string& what, DWORD error, SC_HANDLE service) {
    SERVICE_STATUS status{};
    std::string state = QueryServiceStatus(service, &status)
                            ? serviceStateName(status.dwCurrentState)
                            : "of unknown state";
    throw tFailure{what + ": " + systemMessage(error) + "; the service " QVSIM_SERVICE_NAME " is " +
                   state};
}

// How long a service that has settled may refuse requests (error 1061)
// before it counts as given up on.
constexpr DWORD kRefusalMilliseconds = 3000;

// Sends control to the service; false when the service does not run. While
// the service is changing its state (error 1061) it is waited for and asked
// again. A service that has settled and still refuses is one that Wine's
// service control manager has given up on: after a request it abandoned
// (its pipe timeout), or after another program stopped the driver while it
// had devices (sc stop qvsim). It refuses every request until the session
// ends, so the message says to end it.
bool sendControl(SC_HANDLE service, DWORD control, const char* what) {
    DWORD settledAt = 0;
    bool settled = false;
    for (;;) {
        SERVICE_STATUS status{};
        if (ControlService(service, control, &status)) {
            return true;
        }
        DWORD error = GetLastError();
        if (error == ERROR_SERVICE_NOT_ACTIVE) {
            return false;
        }
        if (error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL) {
            failLeavingState(what, error, service);
        }
        const DWORD state = settledServiceState(service, what);
        if (!settled) {
            settled = true;
            settledAt = GetTickCount();
        } else if (GetTickCount() - settledAt > kRefusalMilliseconds) {
            throw tFailure{
                std::string(what) + ": " + systemMessage(error) +
                "; the service " QVSIM_SERVICE_NAME " is " + serviceStateName(state) +
                " but Wine's service control manager takes no request for it until "
                "this Wine session ends (it gave up on an earlier request, or another "
                "program stopped the driver while it had modules, as sc stop " QVSIM_SERVICE_NAME
                " does). End the session (wineserver -k, with WINEPREFIX set to this "
                "prefix) and run qvsim-setup again: the next session starts the "
                "driver afresh"};
        }
        Sleep(10);
    }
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
    static const char what[] = "cannot stop the driver";
    if (settledServiceState(service, what) == SERVICE_STOPPED) {
        return;
    }
    sendControl(service, SERVICE_CONTROL_STOP, what);
    waitForServiceState(service, SERVICE_STOPPED, "the driver did not stop");
}

void startDriver(SC_HANDLE service) {
    static const char what[] = "cannot start the driver";
    if (settledServiceState(service, what) == SERVICE_RUNNING) {
        lookForNewDevices(service);
        return;
    }
    if (!StartServiceA(service, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        failLeavingState(what, GetLastError(), service);
    }
    waitForServiceState(service, SERVICE_RUNNING, "the driver did not start");
}

void lookForNewDevices(SC_HANDLE service) {
    static const char what[] = "cannot have the driver look for devices";
    if (!sendControl(service, kReenumerateRootDevices, what)) {
        failLeavingState(what, ERROR_SERVICE_NOT_ACTIVE, service);
    }
}

void allowSlowDriverStarts() {
    static const char key[] = "SYSTEM\\CurrentControlSet\\Control";
    static const char name[] = "ServicesPipeTimeout";
    tRegistryKey control;
    LSTATUS result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                   control.receive());
    if (result != ERROR_SUCCESS) {
        failWith(std::string("cannot open ") + key, static_cast<DWORD>(result));
    }
    // A text of decimal digits, as Windows keeps it; a longer one is left as it is.
    char current[16] = "";
    DWORD size = sizeof current - 1;
    DWORD type = 0;
    if (RegQueryValueExA(control.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(current),
                         &size) == ERROR_SUCCESS &&
        type == REG_SZ && std::strtoul(current, nullptr, 10) >= kServiceRequestMilliseconds) {
        return;
    }
    const std::string wanted = std::to_string(kServiceRequestMilliseconds);
    result = RegSetValueExA(control.get(), name, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(wanted.c_str()),
                            static_cast<DWORD>(wanted.size() + 1));
    if (result != ERROR_SUCCESS) {
        failWith(std::string("cannot write ") + key + "\\" + name, static_cast<DWORD>(result));
    }
}

} // namespace nSetup
