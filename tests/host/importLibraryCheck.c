/* SPDX-License-Identifier: MIT */
/* A host program linked with the import library, not loading the DLL by
 * hand: the loader resolves the five functions by name at start. */
#include "qvdorvaxu.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    nQVBRIXS100_tStatus status;
    unsigned int count = 0;
    int failed = 0;
    memset(&status, 0, sizeof status);
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    qvPeripheralModule_GetCount_NoCache("ACME", NULL, &count, &status);
    failed += status.code != kStatusInvalidParameter;
    failed += PXISA_PeripheralModule_GetCount(NULL, "X-1", &count) != kStatusInvalidParameter;
    failed +=
        PXISA_PeripheralModule_GetName("ACME", "X-1", 0, NULL, NULL) != kStatusInvalidParameter;
    failed += PXISA_PeripheralModule_GetInformation(NULL, "", QVDORVAXU_PROPERTY_ATTRIBUTE0,
                                                    &count) != kStatusInvalidParameter;
    qvPeripheralModule_UpdateCache(&status); /* holds an error: does nothing */
    failed += status.code != kStatusInvalidParameter;
    printf("%d passed, %d failed\n", 5 - failed, failed);
    return failed == 0 ? 0 : 1;
}
