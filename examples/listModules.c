/* SPDX-License-Identifier: MIT */
/* Lists the modules of a (manufacturer, device) pair: loads qvdorvaxu.dll at
 * run time and finds its functions by name, as an instrument I/O layer does.
 * It loads the DLL from its own folder (or System32) only: the default
 * search of LoadLibrary also tries the current directory and PATH, where
 * anyone may have put a file of that name.
 * usage: listModules MFG DEVICE */
#include <stdio.h>
#include <windows.h>

#include "qvdorvaxu.h"

typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);
typedef int(QVDORVAXU_CALL* tGetName)(const char*, const char*, int, char*, char*);

int main(int argc, char** argv) {
    HMODULE library = LoadLibraryExA(
        "qvdorvaxu.dll", NULL, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    tGetCount getCount;
    tGetName getName;
    unsigned int count = 0;
    unsigned int index;
    char name[38];
    char resourceName[25];
    int code;
    if (argc != 3 || library == NULL) {
        fprintf(stderr, argc != 3 ? "usage: listModules MFG DEVICE\n" : "no qvdorvaxu.dll\n");
        return 2;
    }
    /* Through void (*)(void), which any function pointer type converts to. */
    getCount =
        (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
    getName = (tGetName)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetName");
    code = getCount != NULL && getName != NULL ? getCount(argv[1], argv[2], &count) : -1;
    for (index = 1; code >= 0 && index <= count; ++index) {
        code = getName(argv[1], argv[2], (int)index, name, resourceName);
        if (code >= 0) {
            printf("%u  %s  %s\n", index, name, resourceName);
        }
    }
    printf("%s %s: %u modules, status %d\n", argv[1], argv[2], count, code);
    FreeLibrary(library);
    return code < 0 ? 1 : 0;
}
