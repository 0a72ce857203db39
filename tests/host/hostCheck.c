/* A host program, written as an instrument I/O layer would: loads
 * qvdorvaxu.dll at run time, finds its exports by name and by ordinal, and
 * checks the answers of a library before and after it scans a chassis that
 * holds no module. */
#include "qvdorvaxu.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

typedef int(QVDORVAXU_CALL* tGetName)(const char*, const char*, int, char*, char*);
typedef int(QVDORVAXU_CALL* tGetInformation)(const char*, const char*, unsigned int, unsigned int*);
typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);
typedef void(QVDORVAXU_CALL* tUpdateCache)(nQVBRIXS100_tStatus*);
typedef void(QVDORVAXU_CALL* tGetCountNoCache)(const char*, const char*, unsigned int*,
                                               nQVBRIXS100_tStatus*);

static int passed = 0;
static int failed = 0;

static void check(int condition, const char* what) {
    if (condition) {
        ++passed;
        printf("ok: %s\n", what);
    } else {
        ++failed;
        printf("FAILED: %s\n", what);
    }
}

static FARPROC findExport(HMODULE library, const char* name, WORD ordinal) {
    FARPROC byName = GetProcAddress(library, name);
    FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
    check(byName != NULL, name);
    check(byName == byOrdinal, "the same function by name and by ordinal");
    return byName;
}

static int allBytesAre(const void* block, size_t from, size_t to, unsigned char value) {
    const unsigned char* bytes = (const unsigned char*)block;
    size_t i;
    for (i = from; i < to; ++i) {
        if (bytes[i] != value) {
            return 0;
        }
    }
    return 1;
}

int main(void) {
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    tGetName getName;
    tGetInformation getInformation;
    tGetCountNoCache getCountNoCache;
    tGetCount getCount;
    tUpdateCache updateCache;
    char name[38];
    char resourceName[25];
    unsigned int value = 0xDEAD;
    unsigned int count = 0xDEAD;
    nQVBRIXS100_tStatus full;
    unsigned char shortBlock[sizeof(nQVBRIXS100_tStatus)];
    nQVBRIXS100_tStatus* shortRecord = (nQVBRIXS100_tStatus*)(void*)shortBlock;

    if (library == NULL) {
        printf("FAILED: LoadLibrary: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    getName = (tGetName)(void (*)(void))findExport(library, "PXISA_PeripheralModule_GetName", 302);
    getInformation = (tGetInformation)(void (*)(void))findExport(
        library, "PXISA_PeripheralModule_GetInformation", 303);
    getCountNoCache = (tGetCountNoCache)(void (*)(void))findExport(
        library, "qvPeripheralModule_GetCount_NoCache", 305);
    getCount =
        (tGetCount)(void (*)(void))findExport(library, "PXISA_PeripheralModule_GetCount", 301);
    updateCache =
        (tUpdateCache)(void (*)(void))findExport(library, "qvPeripheralModule_UpdateCache", 304);
    if (getName == NULL || getInformation == NULL || getCountNoCache == NULL || getCount == NULL ||
        updateCache == NULL) {
        printf("%d passed, %d failed\n", passed, failed);
        return 1;
    }

    /* An empty directory. */
    memset(name, '#', sizeof name);
    memset(resourceName, '#', sizeof resourceName);
    check(getName("ACME", "X-1", 1, name, resourceName) == kStatusResourceNotFound,
          "GetName on an empty directory");
    check(allBytesAre(name, 0, sizeof name, '#') &&
              allBytesAre(resourceName, 0, sizeof resourceName, '#'),
          "GetName writes nothing on error");
    check(getInformation("1234 ab f00 ffff #12a3b4c", "", 100, &value) == kStatusResourceNotFound,
          "GetInformation on an empty directory");
    check(value == 0xDEAD, "GetInformation writes nothing on error");
    memset(&full, 0, sizeof full);
    full.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    getCountNoCache("ACME", "X-1", &count, &full);
    check(full.code == kStatusSuccess && count == 0, "GetCount_NoCache counts 0");

    /* Argument errors. */
    check(getName(NULL, "X-1", 1, name, resourceName) == kStatusInvalidParameter,
          "GetName without a manufacturer name");
    check(getName("ACME", "X-1", 0, name, resourceName) == kStatusInvalidParameter,
          "GetName with index 0");
    check(getName("ACME", "X-1", -1, name, resourceName) == kStatusResourceNotFound,
          "GetName with index -1");
    check(getInformation("x", NULL, 100, &value) == kStatusInvalidParameter,
          "GetInformation without reserved");
    check(getInformation("x", "", 100, NULL) == kStatusInvalidParameter,
          "GetInformation without value");
    check(allBytesAre(name, 0, sizeof name, '#') && value == 0xDEAD, "nothing written on error");

    memset(&full, 0, sizeof full);
    full.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    count = 0xDEAD;
    getCountNoCache(NULL, "X-1", &count, &full);
    check(full.code == kStatusInvalidParameter && count == 0xDEAD,
          "GetCount_NoCache without a manufacturer name");
    check(strcmp(full.componentName, "qvdorvaxu") == 0 &&
              strcmp(full.fileName, "source/pxiePeripheralModuleDriver.cpp") == 0 &&
              full.lineNumber > 0,
          "a full record names the component, file and line");

    /* A short record: only its code is written. */
    memset(shortBlock, 0xAA, sizeof shortBlock);
    shortRecord->structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    shortRecord->code = 0;
    getCountNoCache("ACME", NULL, &count, shortRecord);
    check(shortRecord->code == kStatusInvalidParameter, "a short record takes the code");
    check(shortRecord->structSize == 8 && allBytesAre(shortBlock, 8, sizeof shortBlock, 0xAA),
          "a short record has nothing but its code written");

    /* A record that holds an error is left as it is. */
    getCountNoCache("ACME", "X-1", &count, shortRecord);
    check(shortRecord->code == kStatusInvalidParameter && count == 0xDEAD,
          "a record holding an error stops the call");

    /* A chassis without modules: the scan finds nothing and reports success. */
    count = 0xDEAD;
    check(getCount("ACME", "X-1", &count) == kStatusSuccess && count == 0,
          "GetCount scans and counts 0");
    check(getCount("ACME", NULL, &count) == kStatusInvalidParameter,
          "GetCount without a device name");
    memset(&full, 0, sizeof full);
    full.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    updateCache(&full);
    check(full.code == kStatusSuccess, "UpdateCache leaves the status at 0");

    check(FreeLibrary(library) != 0, "FreeLibrary");
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
