// SPDX-License-Identifier: MIT
// What qvpxie watch reports: the modules of one (manufacturer, device)
// pair scan by scan, and a line for each change between two scans.
#ifndef QVDORVAXU_TOOLS_QVPXIE_PAIRWATCH_H
#define QVDORVAXU_TOOLS_QVPXIE_PAIRWATCH_H

#include "qvdorvaxu.h"

#include <string>
#include <vector>

namespace nWatch {

using tGetCount = int(QVDORVAXU_CALL*)(const char*, const char*, unsigned int*);
using tGetName = int(QVDORVAXU_CALL*)(const char*, const char*, int, char*, char*);

struct tModuleName {
    std::string name;
    std::string resourceName;
    bool operator==(const tModuleName& other) const {
        return name == other.name && resourceName == other.resourceName;
    }
};

// One scan: its status (GetCount's, or GetName's when that failed) and,
// when that is no error, the pair's modules in the library's order.
struct tScan {
    int status = kStatusSuccess;
    std::vector<tModuleName> modules;
};

tScan scanPair(tGetCount getCount, tGetName getName, const std::string& mfgName,
               const std::string& deviceName);

// From one scan to the next: the modules that came and went (compared as
// names and resource names, each as often as it occurs) and whether the
// status changed. A scan that failed knows no modules: the modules of the
// last scan that succeeded stand for them.
struct tChange {
    bool statusChanged = false;
    std::vector<tModuleName> added;
    std::vector<tModuleName> removed;
    bool any() const { return statusChanged || !added.empty() || !removed.empty(); }
};

// lastGood: the modules of the last scan that succeeded (none before one).
tChange compareScans(const tScan& before, const std::vector<tModuleName>& lastGood,
                     const tScan& after);

// The report of a change, one line without its line feed: the time (UTC,
// ISO 8601 with milliseconds), the pair, then the count, the modules added
// and removed, or the failure; with json, one JSON object.
std::string changeLine(const std::string& time, const std::string& mfgName,
                       const std::string& deviceName, const tChange& change, const tScan& after,
                       const char* statusName, bool json);

// Now, as changeLine shows it: 2026-12-23T16:05:26.123Z.
std::string timeNow();

} // namespace nWatch

#endif
