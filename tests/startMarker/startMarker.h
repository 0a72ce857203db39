/* SPDX-License-Identifier: MIT */
/*
 * The start marker of a Windows test program: the first thing its main
 * does. tools/wine-run.sh --started-marker names a file in QV_START_MARKER
 * and tells by it whether a program that failed ever reached its main, or
 * was ended by Wine while it started (the one failure it runs again).
 * Plain C, for the C host programs and the C++ ones alike.
 */
#ifndef QVDORVAXU_TESTS_STARTMARKER_STARTMARKER_H
#define QVDORVAXU_TESTS_STARTMARKER_STARTMARKER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the file QV_START_MARKER names, if it names one. */
void qvMarkStarted(void);

#ifdef __cplusplus
}
#endif

#endif
