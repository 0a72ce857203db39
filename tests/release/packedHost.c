/* SPDX-License-Identifier: MIT */
/* A host compiled with tight packing, as instrument code often is
 * (-fpack-struct with or without a value, or with QV_PACK_PRAGMA
 * #pragma pack(push, 1) around the include): prints the status record the
 * DLL writes for a call it refuses. The header pins the record's layout, so
 * this reads what a host of the default packing reads (the same program
 * built without either). */
#include <stdio.h>
#include <string.h>

#include "packedInclude.h"

int main(void) {
    nQVBRIXS100_tStatus status;
    unsigned int count = 0;
    memset(&status, 0xab, sizeof status);
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    status.code = kStatusSuccess;
    qvPeripheralModule_GetCount_NoCache(NULL, "X-1", &count, &status);
    printf("%u bytes: code %d, component %s, file %s, line %u\n", (unsigned)sizeof status,
           status.code, status.componentName, status.fileName, status.lineNumber);
    return 0;
}
