/* SPDX-License-Identifier: MIT */
/*
 * Memory across load cycles: loads a DLL, scans the chassis through its
 * PXISA_PeripheralModule_GetCount (or not), unloads it, CYCLES times, and
 * prints what the process's heaps hold, its committed private memory, its
 * working set and its handles grew by per cycle, after a warm-up (its JSON also has the time a
 * cycle takes). Run with qvdorvaxu.dll and with
 * the control library (controlLibrary.c), which makes the same SetupAPI calls on the same schedule:
 * what both leave is not the library's. This program itself imports nothing but KERNEL32 and the C
 * runtime, so that every system DLL the scanning DLL brings in is unloaded with it.
 * usage: qvloadcycles [--json FILE] DLL CYCLES scan|load
 *   --json FILE  also write the figures to FILE (benchmarkJson.h)
 * Exit codes: 0 measured, 1 a load or a scan failed, 2 bad usage or FILE
 * cannot be written.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include <psapi.h>

#include "qvdorvaxu.h"
#include "tests/benchmarks/benchmarkJson.h"

typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);

enum { kWarmUpCycles = 20 };

static int cycle(const char* path, int scan) {
    HMODULE library = LoadLibraryA(path);
    tGetCount getCount;
    unsigned int count = 0;
    int code = 0;
    if (library == NULL) {
        fprintf(stderr, "qvloadcycles: cannot load %s: error %lu\n", path, GetLastError());
        return 0;
    }
    if (scan) {
        getCount =
            (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
        code = getCount == NULL ? -1 : getCount("ACME", "X-1", &count);
    }
    FreeLibrary(library);
    if (code != 0) {
        fprintf(stderr, "qvloadcycles: GetCount of %s returned %d\n", path, code);
        return 0;
    }
    return 1;
}

/* What the process holds: bytes in use in all its heaps, committed private
 * memory, working set and handles. */
typedef struct tHeld {
    double heapBytes;
    double committedBytes;
    double workingSet;
    double handles;
} tHeld;

static double heapBytesInUse(void) {
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    double bytes = 0;
    DWORD i;
    for (i = 0; i < count && i < 64; ++i) {
        PROCESS_HEAP_ENTRY entry;
        entry.lpData = NULL;
        if (!HeapLock(heaps[i])) {
            continue;
        }
        while (HeapWalk(heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                bytes += (double)entry.cbData;
            }
        }
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

static double committedPrivateBytes(void) {
    MEMORY_BASIC_INFORMATION region;
    const char* at = NULL;
    double bytes = 0;
    while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            bytes += (double)region.RegionSize;
        }
        at = (const char*)region.BaseAddress + region.RegionSize;
        if (at < (const char*)region.BaseAddress) {
            break;
        }
    }
    return bytes;
}

static tHeld measure(void) {
    PROCESS_MEMORY_COUNTERS counters;
    DWORD handles = 0;
    tHeld held;
    memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    held.heapBytes = heapBytesInUse();
    held.committedBytes = committedPrivateBytes();
    held.workingSet = (double)counters.WorkingSetSize;
    held.handles = (double)handles;
    return held;
}

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: qvloadcycles [--json FILE] DLL CYCLES scan|load\n";
    const char* jsonPath;
    tHeld before;
    tHeld after;
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    double microseconds;
    double heap;
    double committed;
    double workingSet;
    double handles;
    tQvJson json;
    char name[300];
    const char* library;
    const char* what;
    int cycles;
    int scan;
    int i;
    if (!qvTakeOptions(&argc, &argv, kUsage, &jsonPath)) {
        return 0;
    }
    cycles = argc > 2 ? atoi(argv[2]) : 0;
    scan = argc > 3 && strcmp(argv[3], "scan") == 0;
    if (argc != 4 || cycles < 1 || (!scan && strcmp(argv[3], "load") != 0)) {
        fputs(kUsage, stderr);
        return 2;
    }
    library = argv[1];
    what = argv[3];
    for (i = 0; i < kWarmUpCycles; ++i) {
        if (!cycle(library, scan)) {
            return 1;
        }
    }
    before = measure();
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (i = 0; i < cycles; ++i) {
        if (!cycle(library, scan)) {
            return 1;
        }
    }
    QueryPerformanceCounter(&end);
    after = measure();
    microseconds = (double)(end.QuadPart - start.QuadPart) * 1e6 / (double)frequency.QuadPart;
    heap = (after.heapBytes - before.heapBytes) / 1024.0 / cycles;
    committed = (after.committedBytes - before.committedBytes) / 1024.0 / cycles;
    workingSet = (after.workingSet - before.workingSet) / 1024.0 / cycles;
    handles = (after.handles - before.handles) / cycles;
    printf("%-20s %-4s %5d cycles (%s host), per cycle: heap %+9.2f KB, committed %+9.2f KB, "
           "working set %+8.2f KB, handles %+6.2f\n",
           library, what, cycles, sizeof(void*) == 8 ? "x64" : "x86", heap, committed, workingSet,
           handles);
    snprintf(name, sizeof name, "loadCycles/%s/%s", library, what);
    if (!qvBeginJson(&json, jsonPath, "qvloadcycles")) {
        fprintf(stderr, "qvloadcycles: cannot write %s\n", jsonPath);
        return 2;
    }
    /* The time per cycle, and what a cycle left, as counters. */
    qvJsonIteration(&json, name, 0, 1, 0, cycles, microseconds / cycles, "us",
                    "\"heap_kb_per_cycle\": %.3f, \"committed_kb_per_cycle\": %.3f, "
                    "\"working_set_kb_per_cycle\": %.3f, \"handles_per_cycle\": %.3f",
                    heap, committed, workingSet, handles);
    if (!qvEndJson(&json)) {
        fprintf(stderr, "qvloadcycles: cannot write %s\n", jsonPath);
        return 2;
    }
    return 0;
}
