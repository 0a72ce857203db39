// The simulated module driver's file and its kernel driver service: where
// the driver is found and installed, and opening, creating, starting and
// stopping its service.
#ifndef QVSIM_INSTALLER_DRIVERSERVICE_H
#define QVSIM_INSTALLER_DRIVERSERVICE_H

#include <string>

#include <windows.h>

namespace nSetup {

// How long qvsim-setup waits for the driver to stop, and for the modules'
// interfaces to appear or go away.
constexpr DWORD kWaitMilliseconds = 20000;

std::wstring installedDriverPath();
std::wstring driverNextToInstaller();

SC_HANDLE openManager();
// The driver's service, or null when it is not installed.
SC_HANDLE openDriverService(SC_HANDLE manager);
SC_HANDLE createDriverService(SC_HANDLE manager, const std::wstring& driverPath);

// Unloads the driver, which it allows once its devices are gone.
void stopDriver(SC_HANDLE service);
// Loads the driver, or has the loaded one look for new devices.
void startDriver(SC_HANDLE service);

} // namespace nSetup

#endif
