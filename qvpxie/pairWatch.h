// SPDX-License-Identifier: MIT
// What qvpxie watch reports: the modules of one (manufacturer, device)
// pair scan by scan, and a line for each change between two scans.
#ifndef QVDORVAXU_QVPXIE_PAIRWATCH_H
#define QVDORVAXU_QVPXIE_PAIRWATCH_H

#include "qvdorvaxu.h"

#include <chrono>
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

// The pair as qvpxie shows it (UTF-8), and how often it is scanned.
struct tWatchedPair {
    std::string manufacturer;
    std::string device;
    unsigned intervalMilliseconds = 1000;
};

// The first record: the time (UTC, ISO 8601 with milliseconds), the pair,
// the interval, the status and, when the scan succeeded, the modules; with
// json, one JSON object of kind "state". No line feed.
std::string stateLine(const std::string& time, const tWatchedPair& pair, const tScan& scan,
                      bool json);

// One record per event between two scans, in this order: "scan failed" or
// "scan recovered", "status changed" (from one status that is no error to
// another), then one "added" or "removed" for each module that came or went.
// Each has the time, the pair, the kind, the module where there is one, the
// status of the scan after and, when that succeeded, its count.
std::vector<std::string> eventLines(const std::string& time, const tWatchedPair& pair,
                                    const tScan& before, const tChange& change, const tScan& after,
                                    bool json);

// The records of one watch, scan by scan: the state of the first scan, then
// for each later scan the records of its events against the scan before it
// (modules against the last scan that succeeded), so that each change is
// reported once.
class tPairWatch {
public:
    tPairWatch(const tWatchedPair& watched, bool json) : pair(watched), inJson(json) {}

    std::string start(const std::string& time, const tScan& scan);
    std::vector<std::string> next(const std::string& time, const tScan& scan);

private:
    tWatchedPair pair;
    bool inJson;
    tScan previous;
    std::vector<tModuleName> lastGood;
};

// A time as the records show it, in UTC to the millisecond (cut, not
// rounded): 2026-12-23T16:05:26.123Z. Computed, not asked of the C
// library, whose time_t has 32 bits in the x86 build.
std::string timeText(std::chrono::system_clock::time_point when);
// Now, so.
std::string timeNow();

} // namespace nWatch

#endif
