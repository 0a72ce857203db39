/* SPDX-License-Identifier: MIT */
/*
 * PXISA_PeripheralModule_GetCount over the installed simulated chassis
 * against two floors (floorScans.c): the same Win32 calls in the same order
 * as the library with none of its own logic, and the fewest Win32 calls
 * that learn the same count. Each round times one of each, the order turning
 * from round to round; the medians and the microseconds per module are
 * printed, and against each floor the median of the rounds' ratios with
 * their middle half and range: a round's scans ran side by side, so a load
 * on the machine weighs on all three, where a ratio of two medians would
 * divide times of different rounds. Both floors make a subset of the
 * library's calls, so a median ratio below 1 is noise, and is printed as
 * such. The chassis holds modules of the pair (ACME, X-1) only, so that the
 * count and the floors' modules agree.
 * usage: qvchassisbenchmark [--json FILE] [ROUNDS]
 *   --json FILE  also write the figures to FILE (benchmarkJson.h)
 * Exit codes: 0 measured, 1 a scan failed or the counts disagree, 2 bad
 * usage or no setup (qvdorvaxu.dll must be beside the program).
 */
#include <stdio.h>
#include <stdlib.h>

#include <windows.h>

#include "qvdorvaxu.h"
#include "tests/benchmarks/benchmarkJson.h"
#include "tests/benchmarks/floorScans.h"

typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);

enum { kWarmUpRounds = 3, kContenders = 3, kDefaultRounds = 31 };

static const char* const kNames[kContenders] = {"qvdorvaxu.dll", "floor, the same Win32 calls",
                                                "floor, the fewest Win32 calls"};
/* The contenders' names in the JSON figures. */
static const char* const kIds[kContenders] = {"qvdorvaxu", "same_calls", "fewest_calls"};

static const char kUsage[] = "usage: qvchassisbenchmark [--json FILE] [ROUNDS]\n";

static double seconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency) {
    return (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

static int byValue(const void* a, const void* b) {
    double x = *(const double*)a;
    double y = *(const double*)b;
    return (x > y) - (x < y);
}

/* The value a fraction of the way up the sorted values, by nearest rank. */
static double quantile(const double* sorted, int count, double fraction) {
    return sorted[(int)(fraction * (count - 1) + 0.5)];
}

static double median(const double* sorted, int count) {
    return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

/* One scan by contender; returns 0 and sets the count, or the library's error code. */
static int scan(int contender, tGetCount getCount, tQvFloorState* state, unsigned int* modules) {
    if (contender == 0) {
        return getCount("ACME", "X-1", modules);
    }
    *modules = contender == 1 ? qvSameCallsScan(state) : qvFewestCallsScan("ACME", "X-1");
    return 0;
}

/* Times `rounds` interleaved rounds after the warm-up; returns 0, the
 * library's error code, or -1 when the floor's state cannot be made. */
static int measure(tGetCount getCount, int rounds, double* times[kContenders],
                   unsigned int modules[kContenders]) {
    tQvFloorState state;
    LARGE_INTEGER frequency;
    int round;
    if (!qvLoadFloor(&state)) {
        fprintf(stderr, "qvchassisbenchmark: cannot make the floor's state\n");
        return -1;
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
            code = scan(contender, getCount, &state, &modules[contender]);
            QueryPerformanceCounter(&end);
            if (code != 0) {
                fprintf(stderr, "qvchassisbenchmark: GetCount returned %d\n", code);
                qvUnloadFloor(&state);
                return code;
            }
            if (round >= 0) {
                times[contender][round] = seconds(start, end, frequency);
            }
        }
    }
    qvUnloadFloor(&state);
    return 0;
}

/* Prints the figures and writes them to json. Sorts the times. */
static void report(double* times[kContenders], double* ratios[kContenders], int rounds,
                   unsigned int modules, tQvJson* json) {
    static const char* const kAggregates[3] = {"median", "min", "max"};
    double medians[kContenders];
    char runName[64];
    int i;
    int round;
    for (i = 0; i < kContenders; ++i) {
        snprintf(runName, sizeof runName, "GetCount/%u/%s", modules, kIds[i]);
        for (round = 0; round < rounds; ++round) {
            qvJsonIteration(json, runName, i, rounds, round, 1, times[i][round] * 1e6, "us",
                            "\"us_per_module\": %.3f", times[i][round] * 1e6 / modules);
        }
    }
    for (i = 1; i < kContenders; ++i) {
        for (round = 0; round < rounds; ++round) {
            ratios[i][round] = times[0][round] / times[i][round];
        }
        qsort(ratios[i], (size_t)rounds, sizeof *ratios[i], byValue);
    }
    printf("GetCount over %u simulated modules (%s host), median of %d interleaved rounds:\n",
           modules, sizeof(void*) == 8 ? "x64" : "x86", rounds);
    for (i = 0; i < kContenders; ++i) {
        double figures[3];
        int a;
        qsort(times[i], (size_t)rounds, sizeof *times[i], byValue);
        medians[i] = median(times[i], rounds);
        figures[0] = medians[i];
        figures[1] = times[i][0];
        figures[2] = times[i][rounds - 1];
        printf("  %-30s %9.3f ms %8.1f us per module\n", kNames[i], medians[i] * 1e3,
               medians[i] * 1e6 / modules);
        snprintf(runName, sizeof runName, "GetCount/%u/%s", modules, kIds[i]);
        for (a = 0; a < 3; ++a) {
            qvJsonAggregate(json, runName, kAggregates[a], 0, i, rounds, figures[a] * 1e6, "us",
                            "\"us_per_module\": %.3f", figures[a] * 1e6 / modules);
        }
    }
    for (i = 1; i < kContenders; ++i) {
        char aggregateName[32];
        const double q1 = quantile(ratios[i], rounds, 0.25);
        const double q3 = quantile(ratios[i], rounds, 0.75);
        const double least = ratios[i][0];
        const double most = ratios[i][rounds - 1];
        const double ratio = median(ratios[i], rounds);
        const int noise = ratio < 1;
        printf("  against the %-13s %7.3fx, the median of the rounds' ratios (middle half "
               "%.3f-%.3fx, range %.3f-%.3fx)%s\n",
               i == 1 ? "same calls" : "fewest calls", ratio, q1, q3, least, most,
               noise    ? "; below 1: noise, as the floor makes a subset of the library's calls"
               : i == 1 ? "; target: at most 1.10x"
                        : "");
        /* A statistic of the library's rounds: the median of the rounds'
         * ratios of times. */
        snprintf(runName, sizeof runName, "GetCount/%u/%s", modules, kIds[0]);
        snprintf(aggregateName, sizeof aggregateName, "over_%s", kIds[i]);
        qvJsonAggregate(json, runName, aggregateName, 1, 0, rounds, ratio, "us",
                        "\"round_ratio_q1\": %.4f, \"round_ratio_q3\": %.4f, "
                        "\"round_ratio_min\": %.4f, \"round_ratio_max\": %.4f, \"noise\": %d",
                        q1, q3, least, most, noise);
    }
}

int main(int argc, char** argv) {
    const char* jsonPath;
    int rounds = kDefaultRounds;
    HMODULE library;
    tGetCount getCount = NULL;
    double* times[kContenders];
    double* ratios[kContenders];
    unsigned int modules[kContenders] = {0, 0, 0};
    tQvJson json;
    int code;
    int i;

    if (!qvTakeOptions(&argc, &argv, kUsage, &jsonPath)) {
        return 0;
    }
    if (argc == 2) {
        rounds = atoi(argv[1]);
    }
    if (argc > 2 || rounds < 1) {
        fputs(kUsage, stderr);
        return 2;
    }
    library = LoadLibraryA("qvdorvaxu.dll");
    if (library != NULL) {
        getCount =
            (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
    }
    for (i = 0; i < kContenders; ++i) {
        times[i] = (double*)calloc((size_t)rounds, sizeof *times[i]);
        ratios[i] = (double*)calloc((size_t)rounds, sizeof *ratios[i]);
        if (times[i] == NULL || ratios[i] == NULL) {
            getCount = NULL;
        }
    }
    if (getCount == NULL) {
        fprintf(stderr, "qvchassisbenchmark: cannot set up (is qvdorvaxu.dll beside it?)\n");
        return 2;
    }
    code = measure(getCount, rounds, times, modules);
    if (code != 0) {
        return code == -1 ? 2 : 1;
    }
    if (modules[0] == 0 || modules[1] != modules[0] || modules[2] != modules[0]) {
        fprintf(stderr,
                "qvchassisbenchmark: ACME X-1 modules: the library counted %u, the floors %u "
                "and %u\n",
                modules[0], modules[1], modules[2]);
        return 1;
    }
    if (!qvBeginJson(&json, jsonPath, "qvchassisbenchmark")) {
        fprintf(stderr, "qvchassisbenchmark: cannot write %s\n", jsonPath);
        return 2;
    }
    report(times, ratios, rounds, modules[0], &json);
    if (!qvEndJson(&json)) {
        fprintf(stderr, "qvchassisbenchmark: cannot write %s\n", jsonPath);
        return 2;
    }
    for (i = 0; i < kContenders; ++i) {
        free(times[i]);
        free(ratios[i]);
    }
    FreeLibrary(library);
    return 0;
}
