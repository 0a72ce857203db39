/* SPDX-License-Identifier: MIT */
/* Host misuse of the five exports, as one table of cases that runs both
 * against the library linked into a native test and against the real DLL
 * loaded by a host program under Wine. Every case checks the returned code,
 * that no output is written on an error, and that no byte of a host's status
 * record beyond the size it declares is written. Plain C. */
#ifndef QVDORVAXU_TESTS_HOST_MISUSETABLE_H
#define QVDORVAXU_TESTS_HOST_MISUSETABLE_H

#include "qvExports.h"
#include "qvdorvaxu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The chassis the table runs against, and where failures go. */
typedef struct tQvMisuseSetting {
    /* A module every refresh finds: its pair, its descriptive name and how
     * many modules the pair has. All null (and 0) for a chassis without
     * modules: the cases that need a module are then skipped. */
    const char* mfgName;
    const char* deviceName;
    const char* name;
    unsigned int pairCount;
    /* Makes the next refresh fail with refreshFailure; null when the host
     * cannot, and the cases that need it are skipped. */
    void (*failNextRefresh)(void* context);
    int refreshFailure;
    /* Receives one line per failed check. */
    void (*report)(void* context, const char* line);
    void* context;
} tQvMisuseSetting;

typedef struct tQvMisuseResult {
    int cases;
    int checks;
    int failures;
    int skipped;
} tQvMisuseResult;

tQvMisuseResult qvRunMisuseTable(const tQvExports* exports, const tQvMisuseSetting* setting);

/* The two exports that take a status record, called without one: a broken
 * contract, which the library answers with its fatal check (the report on
 * the debugger output, then the breakpoint trap). which: 0 UpdateCache,
 * 1 GetCount_NoCache. Returns only if the library did not stop. */
void qvCallWithoutStatus(const tQvExports* exports, int which);

#ifdef __cplusplus
}
#endif

#endif
