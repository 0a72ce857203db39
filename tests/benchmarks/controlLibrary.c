/* SPDX-License-Identifier: MIT */
/*
 * The control library of the load cycles (loadCycles.c) and of the relay
 * comparison (tools/relay-compare.sh): a DLL that makes the library's Win32
 * calls on the library's schedule with none of its code. On load it makes
 * the library's heap and two locks; PXISA_PeripheralModule_GetCount is the same-calls
 * scan (floorScans.c); on unload they go. What memory a load, a scan
 * and an unload of this DLL leave behind is Wine's and the C runtime's.
 */
#include <windows.h>

#include "qvdorvaxu.h"
#include "tests/benchmarks/floorScans.h"

static tQvFloorState state;
static int stateMade;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        stateMade = qvLoadFloor(&state);
        return stateMade;
    }
    if (reason == DLL_PROCESS_DETACH && stateMade) {
        qvUnloadFloor(&state);
        stateMade = 0;
    }
    return TRUE;
}

/* Exported by controlLibrary.def. */
int QVDORVAXU_CALL PXISA_PeripheralModule_GetCount(const char* mfgName, const char* deviceName,
                                                   unsigned int* count) {
    (void)mfgName;
    (void)deviceName;
    *count = qvSameCallsScan(&state);
    return 0;
}
