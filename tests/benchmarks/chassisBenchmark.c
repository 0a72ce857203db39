/* SPDX-License-Identifier: MIT */
/*
 * PXISA_PeripheralModule_GetCount over the installed simulated chassis
 * against two floors (floorScans.c): the same Win32 calls in the same order
 * as the library with none of its own logic, and the fewest Win32 calls
 * that learn the same count. Each round times one of each, the order turning
 * from round to round; the medians, the microseconds per module and the
 * ratios are printed. The chassis holds modules of the pair (ACME, X-1)
 * only, so that the count and the floors' modules agree.
 * usage: qvchassisbenchmark [ROUNDS]
 */
#include <stdio.h>
#include <stdlib.h>

#include <windows.h>

#include "qvdorvaxu.h"
#include "tests/benchmarks/floorScans.h"

typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);

enum { kWarmUpRounds = 3, kContenders = 3 };

static const char* const kNames[kContenders] = {"qvdorvaxu.dll", "floor, the same Win32 calls",
                                                "floor, the fewest Win32 calls"};

static double seconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency) {
    return (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

static int byValue(const void* a, const void* b) {
    double x = *(const double*)a;
    double y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int count) {
    qsort(values, (size_t)count, sizeof *values, byValue);
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

/* One scan by contender; returns 0 and sets the count, or the library's error code. */
static int scan(int contender, tGetCount getCount, tQvFloorLocks* locks, unsigned int* modules) {
    if (contender == 0) {
        return getCount("ACME", "X-1", modules);
    }
    *modules = contender == 1 ? qvSameCallsScan(locks) : qvFewestCallsScan("ACME", "X-1");
    return 0;
}

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 31;
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    tGetCount getCount;
    tQvFloorLocks locks;
    LARGE_INTEGER frequency;
    double* times[kContenders];
    double medians[kContenders];
    unsigned int modules[kContenders] = {0, 0, 0};
    int round;
    int i;

    if (library == NULL || rounds < 1) {
        fprintf(stderr, "usage: qvchassisbenchmark [ROUNDS], next to qvdorvaxu.dll\n");
        return 2;
    }
    getCount =
        (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
    for (i = 0; i < kContenders; ++i) {
        times[i] = (double*)calloc((size_t)rounds, sizeof *times[i]);
        if (times[i] == NULL) {
            getCount = NULL;
        }
    }
    if (getCount == NULL || !qvMakeFloorLocks(&locks)) {
        fprintf(stderr, "qvchassisbenchmark: cannot set up\n");
        return 1;
    }
    QueryPerformanceFrequency(&frequency);

    for (round = -kWarmUpRounds; round < rounds; ++round) {
        int turn;
        for (turn = 0; turn < kContenders; ++turn) {
            const int contender = (turn + round + kWarmUpRounds) % kContenders;
            LARGE_INTEGER start;
            LARGE_INTEGER end;
            int code;
            QueryPerformanceCounter(&start);
            code = scan(contender, getCount, &locks, &modules[contender]);
            QueryPerformanceCounter(&end);
            if (code != 0) {
                fprintf(stderr, "qvchassisbenchmark: GetCount returned %d\n", code);
                return 1;
            }
            if (round >= 0) {
                times[contender][round] = seconds(start, end, frequency);
            }
        }
    }
    if (modules[0] == 0 || modules[1] != modules[0] || modules[2] != modules[0]) {
        fprintf(stderr,
                "qvchassisbenchmark: ACME X-1 modules: the library counted %u, the floors %u "
                "and %u\n",
                modules[0], modules[1], modules[2]);
        return 1;
    }

    printf("GetCount over %u simulated modules (%s host), median of %d interleaved rounds:\n",
           modules[0], sizeof(void*) == 8 ? "x64" : "x86", rounds);
    for (i = 0; i < kContenders; ++i) {
        medians[i] = median(times[i], rounds);
        printf("  %-30s %9.3f ms %8.1f us per module\n", kNames[i], medians[i] * 1e3,
               medians[i] * 1e6 / modules[0]);
        free(times[i]);
    }
    printf("  ratio to the same calls      %9.3fx (target: at most 1.10x)\n",
           medians[0] / medians[1]);
    printf("  ratio to the fewest calls    %9.3fx\n", medians[0] / medians[2]);
    qvFreeFloorLocks(&locks);
    FreeLibrary(library);
    return 0;
}
