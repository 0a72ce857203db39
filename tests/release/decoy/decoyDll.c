/* SPDX-License-Identifier: MIT */
/* A planted DLL. Loaded into a process, it writes the marker NAME.loaded
 * beside itself (qvdorvaxu.dll.loaded for qvdorvaxu.dll); a call of any of
 * its exports (all of them decoyStub, which answers 0) writes NAME.called.
 * A test sees so which copy of a DLL a program took, and whose functions it
 * called. It has no C runtime and imports KERNEL32 alone: a decoy
 * msvcrt.dll must not import itself. */
#include <windows.h>

int decoyStub(void);
BOOL WINAPI DllMainCRTStartup(HINSTANCE self, DWORD reason, LPVOID reserved);

static wchar_t modulePath[MAX_PATH];
static DWORD modulePathLength = 0;

/* Writes the marker: this module's path and the suffix. */
static void mark(const wchar_t* suffix) {
    wchar_t path[MAX_PATH + 8];
    HANDLE marker;
    if (modulePathLength == 0) {
        return;
    }
    lstrcpyW(path, modulePath);
    lstrcpyW(path + modulePathLength, suffix);
    marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE) {
        CloseHandle(marker);
    }
}

int decoyStub(void) {
    mark(L".called");
    return 0;
}

BOOL WINAPI DllMainCRTStartup(HINSTANCE self, DWORD reason, LPVOID reserved) {
    DWORD length;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        length = GetModuleFileNameW(self, modulePath, MAX_PATH);
        modulePathLength = length < MAX_PATH ? length : 0;
        mark(L".loaded");
    }
    return TRUE;
}
