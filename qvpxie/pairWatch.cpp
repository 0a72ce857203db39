// SPDX-License-Identifier: MIT
#include "qvpxie/pairWatch.h"

#include "chassisFormat/jsonText.h"
#include "qvpxie/statusNames.h"

#include <chrono>
#include <cstdio>

namespace nWatch {

namespace {

// The modules of `from` not in `without`, each as often as it is more
// frequent in `from`, in the order of `from`.
std::vector<tModuleName> difference(const std::vector<tModuleName>& from,
                                    std::vector<tModuleName> without) {
    // The parameter without is a copy that the loop uses up. With A, A, B in from and one A in
    // without, the first A is matched and the result is A, B.
    std::vector<tModuleName> result;
    for (const tModuleName& module : from) {
        bool matched = false;
        for (auto other = without.begin(); other != without.end(); ++other) {
            if (*other == module) {
                // Each match removes one occurrence, so duplicates are counted. The loop must end
                // here, since erase invalidates the iterator.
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
    // The JSON object is left open: callers append fields that each begin with a comma, and
    // jsonEnd closes it.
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

// Asks for the count first, then for each module by its position. The result holds either all the
// names or an error status and none.
tScan scanPair(tGetCount getCount, tGetName getName, const std::string& mfgName,
               const std::string& deviceName) {
    tScan scan;
    unsigned int count = 0;
    scan.status = getCount(mfgName.c_str(), deviceName.c_str(), &count);
    // Positions run from 1 to count inclusive. A failed GetCount skips the loop, whatever count
    // holds.
    for (unsigned int index = 1; scan.status >= 0 && index <= count; ++index) {
        // GetName is told no sizes, so these arrays must hold the longest texts it writes,
        // terminating zeros included.
        char name[38];
        char resourceName[25];
        const int code = getName(mfgName.c_str(), deviceName.c_str(), static_cast<int>(index), name,
                                 resourceName);
        // Only an error ends the scan; a warning from GetName is passed over and leaves the status
        // as GetCount gave it.
        if (code < 0) {
            scan.status = code; // another thread's scan replaced the directory meanwhile
            // A partial list must not stay: start would take it as lastGood and stateLine would
            // print it beside the failure.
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
    // After a failed scan both lists stay empty; otherwise an outage would report each module as
    // removed, and as added again on recovery.
    if (after.status >= 0) {
        // With A, B in lastGood and B, C now, C is added and A is removed.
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
        // A pair without modules shows an empty array, while a failed scan leaves the key out, so
        // a reader can tell them apart.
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
    // The words serve the text form only; JSON says the same through kind and module, which is
    // null for a status event.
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
        // The scan after is tested first, so a change from one error to another is again "scan
        // failed"; "status changed" is left for two statuses that are both no error.
        const char* kind = after.status < 0    ? "scan failed"
                           : before.status < 0 ? "scan recovered"
                                               : "status changed";
        // A failure adds no words of its own, because textEnd already says that the scan fails.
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

// Call this before next, which compares against the state set here. If the first scan failed,
// lastGood is empty and the first good scan reports all its modules as added.
std::string tPairWatch::start(const std::string& time, const tScan& scan) {
    previous = scan;
    lastGood = scan.modules;
    return stateLine(time, pair, scan, inJson);
}

// The lines are made before previous and lastGood are replaced, since both are what the new scan
// is compared with.
std::vector<std::string> tPairWatch::next(const std::string& time, const tScan& scan) {
    std::vector<std::string> lines =
        eventLines(time, pair, previous, compareScans(previous, lastGood, scan), scan, inJson);
    // A failed scan leaves lastGood alone, so changes during an outage show up at recovery.
    if (scan.status >= 0) {
        lastGood = scan.modules;
    }
    // Replaced even after a failure, so that an unchanged error is reported once and not at every
    // scan.
    previous = scan;
    return lines;
}

std::string timeText(std::chrono::system_clock::time_point when) {
    constexpr long long kDay = 86400000; // milliseconds
    const long long sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Floored, so that a time before 1970 belongs to the day before.
    const long long days = sinceEpoch / kDay - (sinceEpoch % kDay < 0 ? 1 : 0);
    // Between 0 and 86399999 thanks to the floored days: 1 ms before 1970 gives day -1 and
    // 86399999, which is 23:59:59.999.
    const long long ofDay = sinceEpoch - days * kDay;
    // The date in the Gregorian calendar, counted in eras of 400 years
    // (146097 days) from 0000-03-01, each year from 1 March so that a leap
    // day ends it. Any time the clock holds lies well after 0000-03-01.
    const long long fromMarch = days + 719468;
    // For 1970-01-01, days is 0 and fromMarch 719468, which gives era 4, ofEra 135080, yearOfEra
    // 369 and ofYear 306, hence monthFromMarch 10, day 1, month 1 and year 1970.
    const long long era = fromMarch / 146097;
    const long long ofEra = fromMarch - era * 146097;
    // The corrections take out the leap days before dividing by 365. Day 1460 is the leap day
    // ending year 3: 1459 / 365 gives 3, where 1460 / 365 would give 4.
    const long long yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const long long ofYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, each run of five months has 153 days, which this division follows: day 30
    // gives 0 (March), day 31 gives 1 (April).
    const long long monthFromMarch = (5 * ofYear + 2) / 153;
    const long long day = ofYear - (153 * monthFromMarch + 2) / 5 + 1;
    // 0 to 9 are March to December, 10 and 11 January and February.
    const long long month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    // January and February end a year counted from March, so they belong to the next calendar
    // year.
    const long long year = era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day), static_cast<int>(ofDay / 3600000),
                  static_cast<int>(ofDay / 60000 % 60), static_cast<int>(ofDay / 1000 % 60),
                  static_cast<int>(ofDay % 1000));
    return text;
}

std::string timeNow() {
    return timeText(std::chrono::system_clock::now());
}

} // namespace nWatch
