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

/* The library's Win32 calls in the library's order, the directory lock
 * being directoryLock (a mutex); returns the number of modules it opened. */
unsigned int qvSameCallsScan(HANDLE directoryLock);

/* The fewest calls that count the modules of a (manufacturer, device) pair. */
unsigned int qvFewestCallsScan(const char* manufacturer, const char* deviceName);

#ifdef __cplusplus
}
#endif

#endif
