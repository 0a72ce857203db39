// SPDX-License-Identifier: MIT
#include "tools/qvpxie/pairWatch.h"

#include "tools/qvpxie/jsonText.h"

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

std::string plainList(const std::vector<tModuleName>& modules) {
    std::string text;
    for (const tModuleName& module : modules) {
        text += (text.empty() ? "" : ", ") + module.name + " (" + module.resourceName + ")";
    }
    return text;
}

std::string jsonList(const std::vector<tModuleName>& modules) {
    std::string text;
    for (const tModuleName& module : modules) {
        text += std::string(text.empty() ? "" : ", ") +
                "{\"name\": " + nJsonText::quotedLatin1(module.name) +
                ", \"resourceName\": " + nJsonText::quotedLatin1(module.resourceName) + "}";
    }
    return "[" + text + "]";
}

} // namespace

tScan scanPair(tGetCount getCount, tGetName getName, const std::string& mfgName,
               const std::string& deviceName) {
    tScan scan;
    unsigned int count = 0;
    scan.status = getCount(mfgName.c_str(), deviceName.c_str(), &count);
    for (unsigned int index = 1; scan.status >= 0 && index <= count; ++index) {
        char name[38];
        char resourceName[25];
        const int code = getName(mfgName.c_str(), deviceName.c_str(), static_cast<int>(index), name,
                                 resourceName);
        if (code < 0) {
            scan.status = code; // another thread's scan replaced the directory meanwhile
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
    if (after.status >= 0) {
        change.added = difference(after.modules, lastGood);
        change.removed = difference(lastGood, after.modules);
    }
    return change;
}

std::string changeLine(const std::string& time, const std::string& mfgName,
                       const std::string& deviceName, const tChange& change, const tScan& after,
                       const char* statusName, bool json) {
    const bool failed = after.status < 0;
    if (json) {
        std::string line = "{\"time\": " + nJsonText::quotedUtf8(time) +
                           ", \"manufacturer\": " + nJsonText::quotedLatin1(mfgName) +
                           ", \"device\": " + nJsonText::quotedLatin1(deviceName) +
                           ", \"status\": " + std::to_string(after.status) +
                           ", \"statusName\": " + nJsonText::quotedUtf8(statusName);
        if (!failed) {
            line += ", \"count\": " + std::to_string(after.modules.size()) +
                    ", \"added\": " + jsonList(change.added) +
                    ", \"removed\": " + jsonList(change.removed);
        }
        return line + "}";
    }
    std::string line = time + "  " + mfgName + " / " + deviceName + ": ";
    if (failed) {
        return line + "the scan failed with " + std::to_string(after.status) + " (" + statusName +
               ")";
    }
    const std::size_t count = after.modules.size();
    line += std::to_string(count) + (count == 1 ? " module" : " modules");
    if (after.status != kStatusSuccess) {
        line += ", warning " + std::to_string(after.status) + " (" + statusName + ")";
    }
    if (!change.added.empty()) {
        line += "; added " + plainList(change.added);
    }
    if (!change.removed.empty()) {
        line += "; removed " + plainList(change.removed);
    }
    return line;
}

std::string timeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    char text[40];
    const std::tm* utc = std::gmtime(&seconds);
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc) == 0) {
        return "?";
    }
    char withMilliseconds[48];
    std::snprintf(withMilliseconds, sizeof withMilliseconds, "%s.%03dZ", text,
                  static_cast<int>(milliseconds));
    return withMilliseconds;
}

} // namespace nWatch
