// SPDX-License-Identifier: MIT
// The exports of the library linked into the test program, as a host holds
// them.
#ifndef QVDORVAXU_TESTS_UNIT_LINKEDEXPORTS_H
#define QVDORVAXU_TESTS_UNIT_LINKEDEXPORTS_H

#include "qvdorvaxu.h"
#include "tests/host/qvExports.h"

inline const tQvExports kLinkedExports = {
    PXISA_PeripheralModule_GetCount, PXISA_PeripheralModule_GetName,
    PXISA_PeripheralModule_GetInformation, qvPeripheralModule_UpdateCache,
    qvPeripheralModule_GetCount_NoCache};

#endif
