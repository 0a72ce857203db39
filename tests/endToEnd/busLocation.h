// SPDX-License-Identifier: MIT
// Wine's SetupAPI does not answer the bus number and address properties,
// which the finder reads for a module with a PCI-style hardware ID. This
// fixture answers them from the values the installer keeps in each
// module's device key, and hands every other read to SetupAPI: a test puts
// readProperty in place of a module's import of
// SetupDiGetDeviceRegistryPropertyA (tImportHook) and the import it
// replaced into readFromSetupApi.
#ifndef QVDORVAXU_TESTS_ENDTOEND_BUSLOCATION_H
#define QVDORVAXU_TESTS_ENDTOEND_BUSLOCATION_H

#include <utility>
#include <vector>

#include <windows.h>

#include <setupapi.h>

namespace nBusLocation {

using tReadProperty = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD,
                                    PDWORD);
extern tReadProperty readFromSetupApi;
// The properties answered, with their values, in order.
extern std::vector<std::pair<DWORD, DWORD>> answered;

BOOL WINAPI readProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property, PDWORD type,
                         PBYTE buffer, DWORD size, PDWORD required);

} // namespace nBusLocation

#endif
