/* SPDX-License-Identifier: MIT */
/*
 * Scans of the installed simulated chassis with no library logic (see
 * floorScans.c): the benchmarks' floors, and the control library's scan.
 */
#ifndef QVDORVAXU_TESTS_BENCHMARKS_FLOORSCANS_H
#define QVDORVAXU_TESTS_BENCHMARKS_FLOORSCANS_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the library makes when it loads: its private heap, the directory's
 * mutex and the trace's line lock. */
typedef struct tQvFloorState {
    HANDLE heap;
    HANDLE directory;
    CRITICAL_SECTION traceLine;
} tQvFloorState;

/* Makes the heap and the locks as the library does; returns 0 when the heap
 * or the mutex cannot be had. */
int qvLoadFloor(tQvFloorState* state);
/* Frees the last scan's records, the locks and the heap, as the library's
 * unload. */
void qvUnloadFloor(tQvFloorState* state);

/* The library's Win32 calls in the library's order; returns the number of
 * modules it filed. */
unsigned int qvSameCallsScan(tQvFloorState* state);

/* The fewest calls that count the modules of a (manufacturer, device) pair. */
unsigned int qvFewestCallsScan(const char* manufacturer, const char* deviceName);

#ifdef __cplusplus
}
#endif

#endif
