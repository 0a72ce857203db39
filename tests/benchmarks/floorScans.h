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

/* The locks the library makes when it loads: the directory's mutex and the
 * trace's line lock. */
typedef struct tQvFloorLocks {
    HANDLE directory;
    CRITICAL_SECTION traceLine;
} tQvFloorLocks;

/* Makes the locks as the library does; returns 0 when the mutex cannot be
 * had. */
int qvLoadFloor(tQvFloorLocks* locks);
/* Frees the last scan's records and the locks, as the library's unload. */
void qvUnloadFloor(tQvFloorLocks* locks);

/* The library's Win32 calls in the library's order; returns the number of
 * modules it filed. */
unsigned int qvSameCallsScan(tQvFloorLocks* locks);

/* The fewest calls that count the modules of a (manufacturer, device) pair. */
unsigned int qvFewestCallsScan(const char* manufacturer, const char* deviceName);

#ifdef __cplusplus
}
#endif

#endif
