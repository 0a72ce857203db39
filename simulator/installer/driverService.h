// SPDX-License-Identifier: MIT
// The simulated module driver's file and its kernel driver service: where
// the driver is found and installed, and opening, creating, starting and
// stopping its service, and asking it to look for devices.
#ifndef QVSIM_INSTALLER_DRIVERSERVICE_H
#define QVSIM_INSTALLER_DRIVERSERVICE_H

#include <string>

#include <windows.h>

namespace nSetup {

// How long qvsim-setup waits for the modules' interfaces to appear or go away.
constexpr DWORD kWaitMilliseconds = 20000;

std::wstring installedDriverPath();
std::wstring driverNextToInstaller();

SC_HANDLE openManager();
// The driver's service, or null when it is not installed.
SC_HANDLE openDriverService(SC_HANDLE manager);
SC_HANDLE createDriverService(SC_HANDLE manager, const std::wstring& driverPath);

// Unloads the driver, which it allows once its devices are gone; returns
// when the service has stopped.
void stopDriver(SC_HANDLE service);
// Loads the driver, or has the loaded one look for devices; returns when the
// service runs.
void startDriver(SC_HANDLE service);
// Has the running driver start the devices it has not seen and remove those
// that are gone. Returns when it has done so: Wine's driver host does it
// while the service control manager waits for its answer.
void lookForNewDevices(SC_HANDLE service);

// Has Wine's service control manager wait long enough for the driver to
// start with a full chassis, from the next session on (ServicesPipeTimeout).
void allowSlowDriverStarts();

} // namespace nSetup

#endif
