// SPDX-License-Identifier: MIT
#include "tools/qvpxie/pairWatch.h"

#include "tools/qvpxie/jsonText.h"
#include "tools/qvpxie/statusNames.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace nWatch {

namespace {

// The modules of `from` not in `without`, each as often as it is more
// frequent in `from`, in the order of `from`.
std::vector<tModuleName> difference(const std::vector<tModuleName>& from,
                                    std::vector<tModuleName> without) {
    std::vector<tModuleName> result;
    for (const tModuleName& module : from) {
        bool matched = false;
        for (auto other = without.begin(); other != without.end(); ++other) {
            if (*other == module) {
                // Erasing uses the match up, so one entry cancels just one duplicate: from [A, A,
                // B] without [A] leaves [A, B]. The caller's list is untouched because without is
                // a copy, and the loop must stop here since erase invalidates the iterator.
                without.erase(other);
                matched = true;
                break;
            }
        }
        if (!matched) {
            result.push_back(module);
        }
    }
    return result;
}

std::string moduleText(const tModuleName& module) {
    return module.name + " (" + module.resourceName + ")";
}

std::string moduleJson(const tModuleName& module) {
    return "{\"name\": " + nJsonText::quotedUtf8(module.name) +
           ", \"resourceName\": " + nJsonText::quotedUtf8(module.resourceName) + "}";
}

std::string countText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " module" : " modules");
}

std::string statusText(int status) {
    return std::to_string(status) + " (" + statusName(status) + ")";
}

// A record's start: its time, kind and pair.
std::string recordStart(const std::string& time, const char* kind, const tWatchedPair& pair,
                        bool json) {
    // The JSON start leaves its object open: the caller may append further members, each with a
    // leading comma, and closes it with jsonEnd. Only this form shows kind; the text form leaves
    // that to the caller's words.
    if (json) {
        return "{\"time\": " + nJsonText::quotedUtf8(time) +
               ", \"kind\": " + nJsonText::quotedUtf8(kind) +
               ", \"manufacturer\": " + nJsonText::quotedUtf8(pair.manufacturer) +
               ", \"device\": " + nJsonText::quotedUtf8(pair.device);
    }
    return time + "  " + pair.manufacturer + " / " + pair.device + ": ";
}

// A JSON record's end: the status after the scan and, when it succeeded,
// its count.
std::string jsonEnd(const tScan& scan) {
    // count is left out after a failure, where the empty module list would otherwise read as a
    // true count of 0.
    return ", \"status\": " + std::to_string(scan.status) +
           ", \"statusName\": " + nJsonText::quotedUtf8(statusName(scan.status)) +
           (scan.status < 0 ? "" : ", \"count\": " + std::to_string(scan.modules.size())) + "}";
}

// A text record's end: the count, a warning or the failure.
std::string textEnd(const tScan& scan) {
    if (scan.status < 0) {
        return "the scan fails with " + statusText(scan.status);
    }
    return countText(scan.modules.size()) +
           (scan.status == kStatusSuccess ? "" : ", warning " + statusText(scan.status));
}

} // namespace

tScan scanPair(tGetCount getCount, tGetName getName, const std::string& mfgName,
               const std::string& deviceName) {
    tScan scan;
    unsigned int count = 0;
    scan.status = getCount(mfgName.c_str(), deviceName.c_str(), &count);
    // Indexes are 1-based, so a count of 2 asks for 1 and 2. An error from getCount skips the loop
    // and leaves modules empty; a warning (a positive status) still lists the names.
    for (unsigned int index = 1; scan.status >= 0 && index <= count; ++index) {
        // getName is told no buffer sizes, so these must hold its longest texts with their
        // terminators.
        char name[38];
        char resourceName[25];
        const int code = getName(mfgName.c_str(), deviceName.c_str(), static_cast<int>(index), name,
                                 resourceName);
        if (code < 0) {
            scan.status = code; // another thread's scan replaced the directory meanwhile
            // A partial list would pass for the whole pair, so a failed scan keeps no modules.
            scan.modules.clear();
            break;
        }
        scan.modules.push_back({name, resourceName});
    }
    return scan;
}

tChange compareScans(const tScan& before, const std::vector<tModuleName>& lastGood,
                     const tScan& after) {
    tChange change;
    change.statusChanged = before.status != after.status;
    // After a failed scan both lists stay empty, instead of reporting all modules as removed.
    // Measured against lastGood, [A, B], then a failure, then [A] gives only B as removed, and not
    // A as added.
    if (after.status >= 0) {
        change.added = difference(after.modules, lastGood);
        change.removed = difference(lastGood, after.modules);
    }
    return change;
}

std::string stateLine(const std::string& time, const tWatchedPair& pair, const tScan& scan,
                      bool json) {
    std::string modules;
    for (const tModuleName& module : scan.modules) {
        modules += (modules.empty() ? "" : ", ") + (json ? moduleJson(module) : moduleText(module));
    }
    const std::string interval = std::to_string(pair.intervalMilliseconds);
    if (json) {
        return recordStart(time, "state", pair, true) + ", \"intervalMs\": " + interval +
               (scan.status < 0 ? "" : ", \"modules\": [" + modules + "]") + jsonEnd(scan);
    }
    return recordStart(time, "state", pair, false) + "watching every " + interval + " ms; " +
           textEnd(scan) + (modules.empty() ? "" : ": " + modules);
}

std::vector<std::string> eventLines(const std::string& time, const tWatchedPair& pair,
                                    const tScan& before, const tChange& change, const tScan& after,
                                    bool json) {
    std::vector<std::string> lines;
    // Each line from one scan ends with that scan's final status and count, so when a pair goes
    // from one module to three, both "added" lines say 3 modules.
    const auto add = [&](const char* kind, const tModuleName* module, const std::string& words) {
        if (json) {
            lines.push_back(recordStart(time, kind, pair, true) +
                            (module == nullptr ? "" : ", \"module\": " + moduleJson(*module)) +
                            jsonEnd(after));
        } else {
            lines.push_back(recordStart(time, kind, pair, false) + words + textEnd(after));
        }
    };
    if (change.statusChanged) {
        // The failure test comes first, so a change from one error to another is also "scan
        // failed"; "status changed" is left for moves between success and warnings.
        const char* kind = after.status < 0    ? "scan failed"
                           : before.status < 0 ? "scan recovered"
                                               : "status changed";
        add(kind, nullptr, after.status < 0 ? "" : std::string(kind) + "; ");
    }
    for (const tModuleName& module : change.added) {
        add("added", &module, "added " + moduleText(module) + "; ");
    }
    for (const tModuleName& module : change.removed) {
        add("removed", &module, "removed " + moduleText(module) + "; ");
    }
    return lines;
}

// Must run before next, which compares with what is stored here. If this first scan failed,
// lastGood is empty, and the first success later reports each of its modules as added.
std::string tPairWatch::start(const std::string& time, const tScan& scan) {
    previous = scan;
    lastGood = scan.modules;
    return stateLine(time, pair, scan, inJson);
}

std::vector<std::string> tPairWatch::next(const std::string& time, const tScan& scan) {
    // The lines are built before the fields below change, because the comparison needs the earlier
    // scan.
    std::vector<std::string> lines =
        eventLines(time, pair, previous, compareScans(previous, lastGood, scan), scan, inJson);
    if (scan.status >= 0) {
        lastGood = scan.modules;
    }
    // Failed scans are stored too, so an error that lasts is reported once, not at each scan.
    previous = scan;
    return lines;
}

std::string timeText(std::chrono::system_clock::time_point when) {
    // Whole seconds first, so that no library rounds them up.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::seconds>(when));
    // The part below a second: 1500 ms after the epoch gives 1 second above and 500 here, shown as
    // 1970-01-01T00:00:01.500Z.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() %
        1000;
    char text[40];
    const std::tm* utc = std::gmtime(&seconds);
    // gmtime gives null for a time it cannot convert, which must be tested before strftime reads
    // it.
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc) == 0) {
        return "?";
    }
    char withMilliseconds[48];
    std::snprintf(withMilliseconds, sizeof withMilliseconds, "%s.%03dZ", text,
                  static_cast<int>(milliseconds));
    return withMilliseconds;
}

std::string timeNow() {
    return timeText(std::chrono::system_clock::now());
}

} // namespace nWatch
