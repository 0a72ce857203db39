/* SPDX-License-Identifier: MIT */
/* The five exports as a host holds them: function pointers, however it came
 * by them (linked, or found in the loaded DLL). Plain C. */
#ifndef QVDORVAXU_TESTS_HOST_QVEXPORTS_H
#define QVDORVAXU_TESTS_HOST_QVEXPORTS_H

#include "qvdorvaxu.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tQvExports {
    int(QVDORVAXU_CALL* getCount)(const char*, const char*, unsigned int*);
    int(QVDORVAXU_CALL* getName)(const char*, const char*, int, char*, char*);
    int(QVDORVAXU_CALL* getInformation)(const char*, const char*, unsigned int, unsigned int*);
    void(QVDORVAXU_CALL* updateCache)(nQVBRIXS100_tStatus*);
    void(QVDORVAXU_CALL* getCountNoCache)(const char*, const char*, unsigned int*,
                                          nQVBRIXS100_tStatus*);
} tQvExports;

#ifdef __cplusplus
}
#endif

#endif
