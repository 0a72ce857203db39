// SPDX-License-Identifier: MIT
// The five exports of a loaded qvdorvaxu.dll, found by name as a host finds
// them. Windows only.
#ifndef QVDORVAXU_TESTS_HOST_LOADEDEXPORTS_H
#define QVDORVAXU_TESTS_HOST_LOADEDEXPORTS_H

#include "tests/host/qvExports.h"

#include <windows.h>

namespace nLoadedExports {

template <typename tFunction>
bool find(HMODULE library, const char* name, tFunction& function) {
    const FARPROC address = GetProcAddress(library, name);
    function = reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

// False when the library is missing or lacks an export.
inline bool findAll(HMODULE library, tQvExports& exports) {
    return library != nullptr &&
           find(library, "PXISA_PeripheralModule_GetCount", exports.getCount) &&
           find(library, "PXISA_PeripheralModule_GetName", exports.getName) &&
           find(library, "PXISA_PeripheralModule_GetInformation", exports.getInformation) &&
           find(library, "qvPeripheralModule_UpdateCache", exports.updateCache) &&
           find(library, "qvPeripheralModule_GetCount_NoCache", exports.getCountNoCache);
}

} // namespace nLoadedExports

#endif
