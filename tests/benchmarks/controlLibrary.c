/* SPDX-License-Identifier: MIT */
/*
 * The control library of the load cycles (loadCycles.c) and of the relay
 * comparison (tools/relay-compare.sh): a DLL that makes the library's Win32
 * calls on the library's schedule with none of its code. On load it makes
 * the library's two locks; PXISA_PeripheralModule_GetCount is the same-calls
 * scan (floorScans.c); on unload the locks go. What memory a load, a scan
 * and an unload of this DLL leave behind is Wine's and the C runtime's.
 */
#include <windows.h>

#include "qvdorvaxu.h"
#include "tests/benchmarks/floorScans.h"

static tQvFloorLocks locks;
static int locksMade;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        locksMade = qvLoadFloor(&locks);
        return locksMade;
    }
    if (reason == DLL_PROCESS_DETACH && locksMade) {
        qvUnloadFloor(&locks);
        locksMade = 0;
    }
    return TRUE;
}

__declspec(dllexport) int QVDORVAXU_CALL
    PXISA_PeripheralModule_GetCount(const char* mfgName, const char* deviceName,
                                    unsigned int* count) {
    (void)mfgName;
    (void)deviceName;
    *count = qvSameCallsScan(&locks);
    return 0;
}
