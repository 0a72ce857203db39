// SPDX-License-Identifier: MIT
// The scan qvpxie metrics reports: one scan through the library, then what
// it answers for every pair present (learned from the modules, as qvpxie
// list learns them): the count, each module's names and its four
// properties. After a failed scan the library answers from the modules
// filed before the failure, and so does the result.
#ifndef QVDORVAXU_QVPXIE_METRICSSCAN_H
#define QVDORVAXU_QVPXIE_METRICSSCAN_H

#include "qvdorvaxu.h"
#include "qvpxie/metricsText.h"

#include <string>

namespace nMetrics {

// The exports the scan calls, however the host came by them.
struct tLibraryCalls {
    void(QVDORVAXU_CALL* updateCache)(nQVBRIXS100_tStatus*);
    void(QVDORVAXU_CALL* getCountNoCache)(const char*, const char*, unsigned int*,
                                          nQVBRIXS100_tStatus*);
    int(QVDORVAXU_CALL* getName)(const char*, const char*, int, char*, char*);
    int(QVDORVAXU_CALL* getInformation)(const char*, const char*, unsigned int, unsigned int*);
};

// Where the result's error status came from: the call (an export's name, or
// the listing of the pairs present) and, for the scan, where the library
// recorded it ("file:line"); empty when the status is no error.
struct tFailure {
    std::string call;
    std::string where;
};

// The scan (qvPeripheralModule_UpdateCache, timed), then each pair present
// with its count and modules. A later call's error becomes the status when
// the scan had none, and leaves out what it would have answered: a
// property, a pair's count, or the pair's modules from the one GetName
// refuses on; the other pairs are still asked. Fills all but the versions. Never throws but
// std::bad_alloc.
tScanResult scanChassis(const tLibraryCalls& calls, tFailure& failure);

} // namespace nMetrics

#endif
