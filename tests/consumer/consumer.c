/* SPDX-License-Identifier: MIT */
/* The consumer's program: the header's version agrees with the package's,
 * and the DLL found beside it answers a scan. */
#include <stdio.h>
#include <string.h>

#include "qvdorvaxu.h"

int main(void) {
    unsigned int count = 7;
    int code = PXISA_PeripheralModule_GetCount("ACME", "X-1", &count);
    printf("package %s, header %s (%ld): ACME X-1: status %d, %u modules\n", QV_PACKAGE_VERSION,
           QVDORVAXU_VERSION_TEXT, (long)QVDORVAXU_VERSION, code, count);
    return code == kStatusSuccess && strcmp(QV_PACKAGE_VERSION, QVDORVAXU_VERSION_TEXT) == 0 ? 0
                                                                                             : 1;
}
