/* SPDX-License-Identifier: MIT */
/* A host built for the MSVC ABI (clang --target=*-pc-windows-msvc) and
 * linked by lld-link with its defaults, /SAFESEH included on x86, against
 * qvdorvaxu.lib. It needs no C runtime: its entry point is its own, and it
 * calls only the library and three KERNEL32 functions, which it declares
 * itself. Run in a chassis with no module, it checks the library's answers
 * and prints the full status record of a call the library refuses, as
 * packedHost.c does. Built also with other packings (-fpack-struct=N, which
 * is clang-cl's /ZpN; QV_PACK_PRAGMA: #pragma pack(push, 1) around the
 * include), it must read the same record. Plain C89. */
#include "packedInclude.h"

__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* buffer, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static unsigned int passed = 0;
static unsigned int failed = 0;

static void put(const char* text) {
    unsigned long length = 0;
    unsigned long written = 0;
    while (text[length] != '\0') {
        ++length;
    }
    WriteFile(GetStdHandle((unsigned long)-11), text, length, &written, 0);
}

static void putNumber(unsigned int number) {
    char digits[12];
    int at = 11;
    digits[at] = '\0';
    do {
        digits[--at] = (char)('0' + number % 10);
        number /= 10;
    } while (number != 0);
    put(digits + at);
}

static void putSigned(int number) {
    if (number < 0) {
        put("-");
        putNumber(0u - (unsigned int)number);
    } else {
        putNumber((unsigned int)number);
    }
}

static void check(int condition, const char* what) {
    put(condition ? "ok: " : "FAILED: ");
    put(what);
    put("\n");
    if (condition) {
        ++passed;
    } else {
        ++failed;
    }
}

void __cdecl hostStart(void) {
    unsigned int count = 7;
    unsigned int value = 7;
    unsigned int i;
    char name[38];
    char resourceName[25];
    nQVBRIXS100_tStatus status;
    nQVBRIXS100_tStatus full;
    /* volatile: a loop the compiler cannot make a call of memset, which
     * there is no C runtime to give. */
    volatile unsigned char* fullBytes = (volatile unsigned char*)&full;
    status.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    status.code = kStatusSuccess;

    check(PXISA_PeripheralModule_GetCount("ACME", "X-1", &count) == kStatusSuccess && count == 0,
          "GetCount scans and counts no module");
    check(PXISA_PeripheralModule_GetName("ACME", "X-1", 1, name, resourceName) ==
              kStatusResourceNotFound,
          "GetName finds no first module");
    check(PXISA_PeripheralModule_GetInformation("1234 ab f00 ffff #12a3b4c", "",
                                                QVDORVAXU_PROPERTY_BUS,
                                                &value) == kStatusResourceNotFound &&
              value == 7,
          "GetInformation finds no module by that name");
    qvPeripheralModule_UpdateCache(&status);
    check(status.code == kStatusSuccess, "UpdateCache scans on a short status record");
    count = 7;
    qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, &status);
    check(status.code == kStatusSuccess && count == 0, "GetCount_NoCache counts no module");
    qvPeripheralModule_GetCount_NoCache("ACME", 0, &count, &status);
    check(status.code == kStatusInvalidParameter, "GetCount_NoCache refuses a null name");
    for (i = 0; i < sizeof full; ++i) {
        fullBytes[i] = 0xab;
    }
    full.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    full.code = kStatusSuccess;
    qvPeripheralModule_GetCount_NoCache(0, "X-1", &count, &full);
    check(full.code == kStatusInvalidParameter && full.lineNumber > 0 &&
              full.reserved == (char)0xab && full.stackTrace[0] == 0 &&
              full.stackTrace[1] == 0xababababu,
          "a full record names the line; the reserved byte and the trace after its end are left");
    putNumber((unsigned int)sizeof full);
    put(" bytes: code ");
    putSigned(full.code);
    put(", component ");
    put(full.componentName);
    put(", file ");
    put(full.fileName);
    put(", line ");
    putNumber(full.lineNumber);
    put("\n");
    putNumber(passed);
    put(" passed, ");
    putNumber(failed);
    put(" failed\n");
    ExitProcess(failed == 0 ? 0u : 1u);
}
