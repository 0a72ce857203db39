/* SPDX-License-Identifier: MIT */
/*
 * Memory across load cycles: loads a DLL, scans the chassis through its
 * PXISA_PeripheralModule_GetCount (or not), unloads it, CYCLES times, and
 * prints what the process's heaps hold, its committed private memory, its
 * working set and its handles grew by per cycle, after a warm-up (its JSON
 * also has the time a cycle takes). Run with
 * qvdorvaxu.dll and with the control library (controlLibrary.c), which makes
 * the same SetupAPI calls on the same schedule: what both leave is not the
 * library's. This program itself imports nothing but KERNEL32 and the C
 * runtime, so that every system DLL the scanning DLL brings in is unloaded
 * with it.
 * With "held", each cycle measures instead what a scan adds while the DLL
 * stays loaded (its directory, and what the system keeps of the scan), per
 * module scanned: the DLL's figure less the control library's is what the
 * directory holds per module.
 * usage: qvloadcycles [--json FILE] DLL CYCLES scan|load|held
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

/* What the process holds: bytes in use in all its heaps and, of those, in
 * the heaps made since a given moment (the DLL's own), committed private
 * memory, working set and handles. */
typedef struct tHeld {
    double heapBytes;
    double newHeapBytes;
    double committedBytes;
    double workingSet;
    double handles;
} tHeld;

/* The process's heaps at a moment. */
typedef struct tHeaps {
    HANDLE heaps[64];
    DWORD count;
} tHeaps;

static tHeld measure(const tHeaps* before);

/* Adds after - before to sum. */
static void addGrowth(tHeld* sum, const tHeld* before, const tHeld* after) {
    sum->heapBytes += after->heapBytes - before->heapBytes;
    sum->newHeapBytes += after->newHeapBytes - before->newHeapBytes;
    sum->committedBytes += after->committedBytes - before->committedBytes;
    sum->workingSet += after->workingSet - before->workingSet;
    sum->handles += after->handles - before->handles;
}

/* One load, scan (unless scan is 0) and unload. With held set, adds what the
 * scan added while the DLL was loaded to it and the modules counted to
 * *modules. */
static int cycle(const char* path, int scan, tHeld* held, unsigned int* modules) {
    HMODULE library;
    tGetCount getCount;
    unsigned int count = 0;
    int code = 0;
    tHeld loaded;
    tHeaps heaps;
    heaps.count = GetProcessHeaps(64, heaps.heaps);
    library = LoadLibraryA(path);
    if (library == NULL) {
        fprintf(stderr, "qvloadcycles: cannot load %s: error %lu\n", path, GetLastError());
        return 0;
    }
    if (held != NULL) {
        loaded = measure(&heaps);
    }
    if (scan) {
        getCount =
            (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
        code = getCount == NULL ? -1 : getCount("ACME", "X-1", &count);
    }
    if (held != NULL) {
        const tHeld scanned = measure(&heaps);
        addGrowth(held, &loaded, &scanned);
        *modules += count;
    }
    FreeLibrary(library);
    if (code != 0) {
        fprintf(stderr, "qvloadcycles: GetCount of %s returned %d\n", path, code);
        return 0;
    }
    return 1;
}

static int isAmong(HANDLE heap, const tHeaps* heaps) {
    DWORD i;
    for (i = 0; i < heaps->count && i < 64; ++i) {
        if (heaps->heaps[i] == heap) {
            return 1;
        }
    }
    return 0;
}

/* Bytes in use in all the process's heaps, and in those not among before. */
static double heapBytesInUse(const tHeaps* before, double* newHeapBytes) {
    tHeaps now;
    double bytes = 0;
    DWORD i;
    now.count = GetProcessHeaps(64, now.heaps);
    *newHeapBytes = 0;
    for (i = 0; i < now.count && i < 64; ++i) {
        PROCESS_HEAP_ENTRY entry;
        double heapBytes = 0;
        entry.lpData = NULL;
        if (!HeapLock(now.heaps[i])) {
            continue;
        }
        while (HeapWalk(now.heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                heapBytes += (double)entry.cbData;
            }
        }
        HeapUnlock(now.heaps[i]);
        bytes += heapBytes;
        if (before != NULL && !isAmong(now.heaps[i], before)) {
            *newHeapBytes += heapBytes;
        }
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

static tHeld measure(const tHeaps* before) {
    PROCESS_MEMORY_COUNTERS counters;
    DWORD handles = 0;
    tHeld held;
    memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    held.heapBytes = heapBytesInUse(before, &held.newHeapBytes);
    held.committedBytes = committedPrivateBytes();
    held.workingSet = (double)counters.WorkingSetSize;
    held.handles = (double)handles;
    return held;
}

/* Prints the figures and writes them to jsonPath; returns the exit code. */
static int report(const char* library, const char* what, int cycles, double microseconds,
                  const tHeld* growth, double per, const char* perWhat, const char* jsonPath) {
    const double heap = growth->heapBytes / 1024.0 / per;
    const double committed = growth->committedBytes / 1024.0 / per;
    const double workingSet = growth->workingSet / 1024.0 / per;
    const double handles = growth->handles / per;
    const double newHeaps = growth->newHeapBytes / 1024.0 / per;
    tQvJson json;
    char name[300];
    printf("%-20s %-4s %5d cycles (%s host), per %s: heap %+9.3f KB (%+.3f KB in heaps the DLL "
           "made), committed %+9.3f KB, working set %+8.3f KB, handles %+6.2f\n",
           library, what, cycles, sizeof(void*) == 8 ? "x64" : "x86", perWhat, heap, newHeaps,
           committed, workingSet, handles);
    snprintf(name, sizeof name, "loadCycles/%s/%s", library, what);
    if (!qvBeginJson(&json, jsonPath, "qvloadcycles")) {
        fprintf(stderr, "qvloadcycles: cannot write %s\n", jsonPath);
        return 2;
    }
    /* The time per cycle, and what a cycle (or a module) left, as counters. */
    qvJsonIteration(&json, name, 0, 1, 0, cycles, microseconds / cycles, "us",
                    "\"heap_kb_per_%s\": %.3f, \"own_heaps_kb_per_%s\": %.3f, "
                    "\"committed_kb_per_%s\": %.3f, \"working_set_kb_per_%s\": %.3f, "
                    "\"handles_per_%s\": %.3f",
                    perWhat, heap, perWhat, newHeaps, perWhat, committed, perWhat, workingSet,
                    perWhat, handles);
    if (!qvEndJson(&json)) {
        fprintf(stderr, "qvloadcycles: cannot write %s\n", jsonPath);
        return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: qvloadcycles [--json FILE] DLL CYCLES scan|load|held\n";
    const char* jsonPath;
    tHeld before;
    tHeld after;
    tHeld growth = {0, 0, 0, 0, 0};
    tHeld* held = NULL;
    unsigned int modules = 0;
    const char* library;
    const char* what;
    int cycles;
    int scan;
    int i;
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    double microseconds;
    if (!qvTakeOptions(&argc, &argv, kUsage, &jsonPath)) {
        return 0;
    }
    cycles = argc > 2 ? atoi(argv[2]) : 0;
    what = argc > 3 ? argv[3] : "";
    scan = strcmp(what, "scan") == 0 || strcmp(what, "held") == 0;
    if (argc != 4 || cycles < 1 || (!scan && strcmp(what, "load") != 0)) {
        fputs(kUsage, stderr);
        return 2;
    }
    library = argv[1];
    for (i = 0; i < kWarmUpCycles; ++i) {
        if (!cycle(library, scan, NULL, NULL)) {
            return 1;
        }
    }
    if (strcmp(what, "held") == 0) {
        held = &growth;
    }
    before = measure(NULL);
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (i = 0; i < cycles; ++i) {
        if (!cycle(library, scan, held, &modules)) {
            return 1;
        }
    }
    QueryPerformanceCounter(&end);
    after = measure(NULL);
    microseconds = (double)(end.QuadPart - start.QuadPart) * 1e6 / (double)frequency.QuadPart;
    if (held == NULL) {
        addGrowth(&growth, &before, &after);
        return report(library, what, cycles, microseconds, &growth, cycles, "cycle", jsonPath);
    }
    if (modules == 0) {
        fprintf(stderr, "qvloadcycles: %s counted no ACME X-1 module to hold\n", library);
        return 1;
    }
    return report(library, what, cycles, microseconds, &growth, modules, "module", jsonPath);
}
