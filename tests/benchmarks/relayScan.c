/* SPDX-License-Identifier: MIT */
/*
 * The host of the relay comparison (tools/relay-compare.sh): loads a DLL,
 * scans the chassis once through its PXISA_PeripheralModule_GetCount to
 * warm it, then once more between two marker lines on standard error, where
 * Wine's relay log goes too. First it writes the DLL's address range, so
 * that tests/benchmarks/relayCalls.sh can keep the calls the DLL made:
 *   qvrelay: module BASE END
 *   qvrelay: scan begins
 *   qvrelay: scan ends
 * usage: qvrelayscan DLL; exit code 0, 1 when a scan fails, 2 on bad usage.
 */
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "qvdorvaxu.h"

typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);

int main(int argc, char** argv) {
    HMODULE library;
    tGetCount getCount;
    const IMAGE_NT_HEADERS* headers;
    unsigned int count = 0;
    int code;
    if (argc != 2 || strcmp(argv[1], "--help") == 0) {
        fprintf(argc == 2 ? stdout : stderr, "usage: qvrelayscan DLL\n");
        return argc == 2 ? 0 : 2;
    }
    library = LoadLibraryA(argv[1]);
    getCount =
        library == NULL
            ? NULL
            : (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
    if (getCount == NULL) {
        fprintf(stderr, "qvrelayscan: cannot load %s or find its GetCount\n", argv[1]);
        return 1;
    }
    /* Through void*: the loader aligns the headers, which clang cannot see. */
    headers = (const IMAGE_NT_HEADERS*)(const void*)((const char*)library +
                                                     ((const IMAGE_DOS_HEADER*)library)->e_lfanew);
    code = getCount("ACME", "X-1", &count);
    fprintf(stderr, "qvrelay: module %p %p\n", (void*)library,
            (void*)((const char*)library + headers->OptionalHeader.SizeOfImage));
    fprintf(stderr, "qvrelay: scan begins\n");
    fflush(stderr);
    if (code == 0) {
        code = getCount("ACME", "X-1", &count);
    }
    fprintf(stderr, "qvrelay: scan ends\n");
    printf("%s: GetCount returned %d, count %u\n", argv[1], code, count);
    FreeLibrary(library);
    return code == 0 ? 0 : 1;
}
