// SPDX-License-Identifier: MIT
// What qvpxie metrics writes: one scan of the chassis in the Prometheus
// text exposition format (version 0.0.4), as the Windows exporter's
// textfile collector reads it.
#ifndef QVDORVAXU_QVPXIE_METRICSTEXT_H
#define QVDORVAXU_QVPXIE_METRICSTEXT_H

#include "qvpxie/moduleProperties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nMetrics {

// One module as the library answers for it after the scan. Texts are the
// library's bytes.
struct tModule {
    unsigned int index = 0; // within its pair, from 1, as GetName takes it
    std::string name;       // the descriptive name
    std::string resourceName;
    // The properties of kProperties that GetInformation answered.
    std::array<bool, kPropertyCount> known{};
    tPropertyValues values{};
};

// One (manufacturer, device) pair present, in the library's bytes for its
// names, with the count the library answers and the modules it names.
struct tPair {
    std::string libraryMfgName;
    std::string libraryDeviceName;
    bool counted = false; // GetCount_NoCache answered
    unsigned int count = 0;
    std::vector<tModule> modules;
};

struct tVersion {
    std::string version;
    std::string commit;
};

// One scan and what the library answered after it.
struct tScanResult {
    // The status the scan ended with, or the first error of a later call.
    int status = 0;
    std::uint64_t durationMicroseconds = 0;
    // When the scan ended, in milliseconds since 1970-01-01 (UTC).
    std::int64_t endMilliseconds = 0;
    std::vector<tPair> pairs;
    tVersion tool;
    tVersion library;
};

// The modules the library counts over every pair.
unsigned long long moduleCount(const tScanResult& scan);

// A text as a label value of the format, between its quotes: the library's
// bytes as UTF-8 (utf8OfLibraryName), backslash, double quote and line feed
// escaped (\\, \", \n); everything else as it is.
std::string labelValue(const std::string& bytes);

// The whole exposition: each family's HELP and TYPE once, then its samples,
// the families and their samples always in the same order (pairs in the
// order of the scan result, modules by index); a family without samples is
// left out. Ends with a line feed.
std::string exposition(const tScanResult& scan);

} // namespace nMetrics

#endif
