// SPDX-License-Identifier: MIT
// qvpxie watch MFG DEVICE: scans every interval; prints the starting state,
// then one record per event (see pairWatch.h), text or JSON Lines.
#ifndef QVDORVAXU_QVPXIE_WATCHCOMMAND_H
#define QVDORVAXU_QVPXIE_WATCHCOMMAND_H

#include "qvpxie/pairWatch.h"

#include <functional>
#include <string>

namespace nWatch {

// How long to watch: until interrupted when seconds is 0.
struct tWatchTimes {
    unsigned intervalMilliseconds = 1000;
    unsigned seconds = 0;
};

// Returns qvpxie's exit code, 0 once it was interrupted or its time is up.
// The pair is asked for by the library's names for it; afterScan runs after
// each scan (the trace's flush).
int watchPair(tGetCount getCount, tGetName getName, const std::string& libraryMfgName,
              const std::string& libraryDeviceName, const tWatchedPair& pair, unsigned seconds,
              bool json, const std::function<void()>& afterScan);

} // namespace nWatch

#endif
