// SPDX-License-Identifier: MIT
// qvpxie watch MFG DEVICE: scans every interval and prints a line each time
// the pair's modules or the scan's status change.
#ifndef QVDORVAXU_TOOLS_QVPXIE_WATCHCOMMAND_H
#define QVDORVAXU_TOOLS_QVPXIE_WATCHCOMMAND_H

#include "tools/qvpxie/pairWatch.h"

#include <functional>
#include <string>

namespace nWatch {

struct tWatchTimes {
    unsigned intervalMilliseconds = 1000;
    unsigned seconds = 0; // 0: until interrupted
};

// Returns qvpxie's exit code, 0 once it was interrupted or its time is up.
// afterScan runs after each scan (the trace's flush).
int watchPair(tGetCount getCount, tGetName getName, const std::string& mfgName,
              const std::string& deviceName, const tWatchTimes& times, bool json,
              const std::function<void()>& afterScan);

} // namespace nWatch

#endif
