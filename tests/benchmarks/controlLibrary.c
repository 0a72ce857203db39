/* SPDX-License-Identifier: MIT */
/*
 * The control library of the load cycles (loadCycles.c): a DLL that makes
 * the library's SetupAPI and device calls on the library's schedule with
 * none of its code. On load it makes a mutex, as the library makes its
 * directory lock; PXISA_PeripheralModule_GetCount is the same-calls scan
 * (floorScans.c); on unload the mutex is closed. What memory a load, a scan
 * and an unload of this DLL leave behind is Wine's and the C runtime's.
 */
#include <windows.h>

#include "qvdorvaxu.h"
#include "tests/benchmarks/floorScans.h"

static HANDLE directoryLock;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        directoryLock = CreateMutexA(NULL, FALSE, NULL);
        return directoryLock != NULL;
    }
    if (reason == DLL_PROCESS_DETACH && directoryLock != NULL) {
        CloseHandle(directoryLock);
        directoryLock = NULL;
    }
    return TRUE;
}

__declspec(dllexport) int QVDORVAXU_CALL
    PXISA_PeripheralModule_GetCount(const char* mfgName, const char* deviceName,
                                    unsigned int* count) {
    (void)mfgName;
    (void)deviceName;
    *count = qvSameCallsScan(directoryLock);
    return 0;
}
