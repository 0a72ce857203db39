/* SPDX-License-Identifier: MIT */
/* A host program, written as an instrument I/O layer would: loads
 * qvdorvaxu.dll at run time, finds its exports by name and by ordinal, and
 * checks the answers of a library before and after it scans a chassis that
 * holds no module, runs the host misuse table against it, and sees a call
 * without a status record stop a host process of its own. */
#include "misuseTable.h"
#include "qvdorvaxu.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

/* GetProcAddress returns an untyped address, so the compiler cannot notice a signature or calling
   convention here that differs from the export's. Change these together with the header. */
typedef int(QVDORVAXU_CALL* tGetName)(const char*, const char*, int, char*, char*);
typedef int(QVDORVAXU_CALL* tGetInformation)(const char*, const char*, unsigned int, unsigned int*);
typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);
typedef void(QVDORVAXU_CALL* tUpdateCache)(nQVBRIXS100_tStatus*);
typedef void(QVDORVAXU_CALL* tGetCountNoCache)(const char*, const char*, unsigned int*,
                                               nQVBRIXS100_tStatus*);

/* Shared by check, report and runTable. The exit code of main depends on failed alone. */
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

/* Callback for the misuse table, which calls it once per failed check. It counts the failure
   itself, so runTable must add only the passes. */
static void report(void* context, const char* line) {
    (void)context;
    ++failed;
    printf("FAILED: %s\n", line);
}

static void runTable(const tQvExports* exports) {
    tQvMisuseSetting setting;
    tQvMisuseResult result;
    /* Zeroed, the setting names no module, expects a pair count of 0 and has no way to make a
       refresh fail. The table then skips the cases that need either. */
    memset(&setting, 0, sizeof setting);
    setting.report = report;
    result = qvRunMisuseTable(exports, &setting);
    /* The failures are already in failed through report. With 100 checks and 2 failures this adds
       98 here, and report has added the 2. */
    passed += result.checks - result.failures;
    printf("ok: misuse table, %d cases, %d checks, %d cases need a module or a failing refresh\n",
           result.cases, result.checks, result.skipped);
}

/* Debugger output of a host process started to stop, echoed to its
 * standard output for the parent to read. */
static LONG CALLBACK echoDebugOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    /* OutputDebugStringA raises this exception with the text's length and address as its two
       parameters. Everything else, the breakpoint included, is passed on, so that the breakpoint
       can still end the process with its own code. */
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    fputs((const char*)record->ExceptionInformation[1], stdout);
    /* The process is about to end by an exception, which does not flush stdio buffers. Without
       this the parent would miss the report. */
    fflush(stdout);
    /* The debug output counts as handled, so the library runs on to its trap. */
    return EXCEPTION_CONTINUE_EXECUTION;
}

/* Runs this program again as a host that calls an export without a status
 * record; it must end at the breakpoint trap after the fatal check's report. */
static void checkStopsWithoutStatus(int which, const char* what) {
    char program[MAX_PATH];
    /* The extra 40 bytes hold two quotes, the option with its spaces, one digit and the NUL, 22
       bytes in all. */
    char commandLine[MAX_PATH + 40];
    char output[4096];
    DWORD length = 0;
    DWORD got = 0;
    DWORD exitCode = 0;
    HANDLE readEnd = NULL;
    HANDLE writeEnd = NULL;
    SECURITY_ATTRIBUTES inherit;
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;

    memset(&inherit, 0, sizeof inherit);
    inherit.nLength = sizeof inherit;
    /* The child can use the pipe as its output only if the handle is inheritable. This marks both
       ends, and the read end is taken back below. */
    inherit.bInheritHandle = TRUE;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (GetModuleFileNameA(NULL, program, sizeof program) == 0 ||
        !CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        check(0, what);
        return;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    /* The quotes keep a path with spaces in one argument, so that the child sees argc 3, the
       option in argv[1] and the digit in argv[2]. */
    snprintf(commandLine, sizeof commandLine, "\"%s\" --without-status %d", program, which);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    if (!CreateProcessA(program, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup,
                        &process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        check(0, what);
        return;
    }
    /* The parent's copy must go before the read loop: while a write handle is open, ReadFile waits
       for more instead of reporting the end of the pipe. */
    CloseHandle(writeEnd);
    /* Read to the end, so that nothing the child writes blocks it; keep the
     * start, where the library's report is. */
    for (;;) {
        char chunk[512];
        if (!ReadFile(readEnd, chunk, sizeof chunk, &got, NULL) || got == 0) {
            break;
        }
        /* One byte stays free for the NUL. With 4000 bytes kept and 512 read, 95 are copied; after
           that got becomes 0 here and the loop goes on draining without storing. */
        if (got > sizeof output - 1 - length) {
            got = (DWORD)(sizeof output - 1 - length);
        }
        memcpy(output + length, chunk, got);
        length += got;
    }
    output[length] = '\0';
    CloseHandle(readEnd);
    /* The end of the pipe shows only that the output is closed. The exit code is final once the
       process itself has ended. */
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    /* An unhandled breakpoint ends a process with the exception's code as its exit code. The two
       texts show that the stop came from the status check and not from some other trap. */
    if (exitCode != (DWORD)EXCEPTION_BREAKPOINT || strstr(output, "[quarks/tStatus.cpp:") == NULL ||
        strstr(output, "] Assert failed (statusPtr != 0)") == NULL) {
        printf("host stopped with 0x%08lx, output: %s\n", (unsigned long)exitCode, output);
        check(0, what);
        return;
    }
    check(1, what);
}

static FARPROC findExport(HMODULE library, const char* name, WORD ordinal) {
    FARPROC byName = GetProcAddress(library, name);
    /* MAKEINTRESOURCEA passes the ordinal in the place of the name pointer. If both lookups fail
       the two nulls compare equal, so a missing export shows in the check of byName. */
    FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
    check(byName != NULL, name);
    check(byName == byOrdinal, "the same function by name and by ordinal");
    return byName;
}

/* Tests the half-open range from..to-1; an empty range gives 1. */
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

int main(int argc, char** argv) {
    HMODULE library;
    tQvExports exports;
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

    library = LoadLibraryA("qvdorvaxu.dll");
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
    /* The calls below go through these pointers, so one missing export ends the run here. */
    if (getName == NULL || getInformation == NULL || getCountNoCache == NULL || getCount == NULL ||
        updateCache == NULL) {
        printf("%d passed, %d failed\n", passed, failed);
        return 1;
    }
    exports.getCount = getCount;
    exports.getName = getName;
    exports.getInformation = getInformation;
    exports.updateCache = updateCache;
    exports.getCountNoCache = getCountNoCache;
    /* The child branches off after the lookup because it needs the exports too. The "ok" lines
       printed so far also reach the parent, which searches the output for its texts and does not
       compare it whole. */
    if (argc == 3 && strcmp(argv[1], "--without-status") == 0) {
        /* The nonzero first argument puts the handler at the front of the vectored handlers. */
        AddVectoredExceptionHandler(1, echoDebugOutput);
        qvCallWithoutStatus(&exports, argv[2][0] == '1');
        /* Reached only if the call returned. Exit code 0 then fails the parent's comparison with
           the breakpoint code. */
        printf("the library did not stop\n");
        return 0;
    }

    /* An empty directory. */
    memset(name, '#', sizeof name);
    memset(resourceName, '#', sizeof resourceName);
    /* These lookups must come before the first refresh, and the misuse table makes refreshes. The
       '#' fill shows whether a failing call wrote to the buffers. */
    check(getName("ACME", "X-1", 1, name, resourceName) == kStatusResourceNotFound,
          "GetName on an empty directory");
    check(allBytesAre(name, 0, sizeof name, '#') &&
              allBytesAre(resourceName, 0, sizeof resourceName, '#'),
          "GetName writes nothing on error");
    check(getInformation("1234 ab f00 ffff #12a3b4c", "", QVDORVAXU_PROPERTY_BUS, &value) ==
              kStatusResourceNotFound,
          "GetInformation on an empty directory");
    check(value == 0xDEAD, "GetInformation writes nothing on error");
    /* The record must start with code 0, because a call given a record that holds an error does
       nothing, and structSize must be set before the call. */
    memset(&full, 0, sizeof full);
    full.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    getCountNoCache("ACME", "X-1", &count, &full);
    check(full.code == kStatusSuccess && count == 0, "GetCount_NoCache counts 0");

    /* Misuse: the table of every case, on this empty chassis. */
    runTable(&exports);
    checkStopsWithoutStatus(0, "UpdateCache without a status record stops the host");
    checkStopsWithoutStatus(1, "GetCount_NoCache without a status record stops the host");

    /* A chassis without modules: the scan finds nothing and reports success. */
    count = 0xDEAD;
    check(getCount("ACME", "X-1", &count) == kStatusSuccess && count == 0,
          "GetCount scans and counts 0");
    memset(&full, 0, sizeof full);
    full.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    updateCache(&full);
    check(full.code == kStatusSuccess, "UpdateCache leaves the status at 0");

    /* The function pointers are invalid once the library is unloaded, so this stays after the last
       call. */
    check(FreeLibrary(library) != 0, "FreeLibrary");
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
