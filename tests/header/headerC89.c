/* The public header as a C89 host sees it: it compiles, and the record has
 * the layout the library writes. */
#include "qvdorvaxu.h"

#include <stddef.h>

typedef char recordIs164Bytes[sizeof(nQVBRIXS100_tStatus) == 164 ? 1 : -1];
typedef char codeAtOffset4[offsetof(nQVBRIXS100_tStatus, code) == 4 ? 1 : -1];
typedef char fileNameAtOffset18[offsetof(nQVBRIXS100_tStatus, fileName) == 18 ? 1 : -1];
typedef char lineAtOffset120[offsetof(nQVBRIXS100_tStatus, lineNumber) == 120 ? 1 : -1];
typedef char stackAtOffset124[offsetof(nQVBRIXS100_tStatus, stackTrace) == 124 ? 1 : -1];

int qvHeaderUser(void);

int qvHeaderUser(void) {
    nQVBRIXS100_tStatus status;
    unsigned int count = 0;
    status.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    status.code = kStatusSuccess;
    qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, &status);
    return status.code == kStatusInvalidParameter
               ? (int)count
               : PXISA_PeripheralModule_GetCount("a", "b", &count);
}
