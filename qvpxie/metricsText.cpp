// SPDX-License-Identifier: MIT
#include "qvpxie/metricsText.h"

#include "qvpxie/libraryNames.h"
#include "qvpxie/statusNames.h"

#include <cstdio>
#include <utility>

namespace nMetrics {

namespace {

using tLabels = std::vector<std::pair<const char*, std::string>>;

// One family: its HELP and TYPE lines, then its samples.
class tFamily {
public:
    // Only the pointers are kept, so name and help must outlive the family; exposition passes
    // string literals.
    tFamily(const char* name, const char* help) : name_(name), help_(help) {}

    // Appends one sample line, such as name{manufacturer="A",device="B"} 3. Label names and the
    // value go in as they are; only label values pass through labelValue, so free text belongs
    // there alone.
    void add(const tLabels& labels, const std::string& value) {
        samples_ += name_;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            samples_ += std::string(i == 0 ? "{" : ",") + labels[i].first + "=\"" +
                        labelValue(labels[i].second) + "\"";
        }
        // Without labels no brace was opened, so a space alone parts the name from the value.
        samples_ += std::string(labels.empty() ? " " : "} ") + value + "\n";
    }
    // Writing the header lines here and not in add gives them once, however many samples there
    // are. The help text is not escaped, so it must hold no backslash or line feed.
    void writeTo(std::string& text) const {
        if (!samples_.empty()) {
            text += std::string("# HELP ") + name_ + " " + help_ + "\n# TYPE " + name_ +
                    " gauge\n" + samples_;
        }
    }

private:
    const char* name_;
    const char* help_;
    std::string samples_;
};

// A whole number of thousandths or millionths as a decimal fraction.
std::string fixedPoint(long long units, int digits) {
    // Ten to the power of digits: 3 digits give 1000.
    long long scale = 1;
    for (int i = 0; i < digits; ++i) {
        scale *= 10;
    }
    // The sign is kept apart because the whole part can lose it: -500 with 3 digits has the whole
    // part 0 and must still give -0.500.
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also holds for the lowest long long, whose magnitude no long
    // long can represent.
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(units)
                                                  : static_cast<unsigned long long>(units);
    char text[48];
    // The fraction is padded with zeros to digits places: 1000050 with 6 digits gives 1.000050,
    // where an unpadded remainder would give 1.50.
    std::snprintf(text, sizeof text, "%s%llu.%0*llu", negative ? "-" : "",
                  magnitude / static_cast<unsigned long long>(scale), digits,
                  magnitude % static_cast<unsigned long long>(scale));
    return text;
}

// Every series of a pair or module starts with these two labels, so they can be matched with each
// other.
tLabels pairLabels(const tPair& pair) {
    return {{"manufacturer", pair.libraryMfgName}, {"device", pair.libraryDeviceName}};
}

// The index tells apart modules of one pair even when their names are equal; without it two
// samples could carry the same label set.
tLabels moduleLabels(const tPair& pair, const tModule& module) {
    tLabels labels = pairLabels(pair);
    labels.emplace_back("index", std::to_string(module.index));
    return labels;
}

} // namespace

// Adds up the counts the library answered, not the sizes of the modules lists, which are shorter
// where GetName refused a module.
unsigned long long moduleCount(const tScanResult& scan) {
    unsigned long long count = 0;
    for (const tPair& pair : scan.pairs) {
        count += pair.counted ? pair.count : 0;
    }
    return count;
}

// Converts first, then escapes byte by byte. That is sound in UTF-8, where each byte of a
// multi-byte character is 0x80 or above and so never equals one of the three escaped characters.
std::string labelValue(const std::string& bytes) {
    std::string value;
    for (const char c : nNames::utf8OfLibraryName(bytes)) {
        value += c == '\\' ? "\\\\" : c == '"' ? "\\\"" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return value;
}

// Collects all samples in family objects before writing any text, because the format wants the
// samples of a family together while the loop over the pairs fills three families at once.
std::string exposition(const tScanResult& scan) {
    tFamily build("qvdorvaxu_build_info",
                  "The version and commit of qvpxie and of the qvdorvaxu.dll it loaded.");
    build.add(
        {{"component", "qvpxie"}, {"version", scan.tool.version}, {"commit", scan.tool.commit}},
        "1");
    build.add({{"component", "qvdorvaxu.dll"},
               {"version", scan.library.version},
               {"commit", scan.library.commit}},
              "1");
    tFamily status("qvdorvaxu_scan_status_code",
                   "The status the last scan ended with: 0 success, below 0 an error, above 0 "
                   "a warning.");
    status.add({{"status_name", statusName(scan.status)}}, std::to_string(scan.status));
    tFamily success("qvdorvaxu_scan_success",
                    "1 when the last scan succeeded (perhaps with a warning), 0 when it failed.");
    success.add({}, scan.status < 0 ? "0" : "1");
    tFamily duration("qvdorvaxu_scan_duration_seconds",
                     "How long the last scan (qvPeripheralModule_UpdateCache) took.");
    // Microseconds to seconds: 1500000 becomes 1.500000.
    duration.add({}, fixedPoint(static_cast<long long>(scan.durationMicroseconds), 6));
    tFamily ended("qvdorvaxu_scan_timestamp_seconds",
                  "When the last scan ended, in seconds since 1970-01-01 (UTC).");
    ended.add({}, fixedPoint(scan.endMilliseconds, 3));
    tFamily found("qvdorvaxu_scan_modules",
                  "The modules the library counts after the last scan, over every pair present.");
    found.add({}, std::to_string(moduleCount(scan)));

    tFamily pairs("qvdorvaxu_pair_modules",
                  "The modules of each (manufacturer, device) pair present, as the library "
                  "counts them after the last scan.");
    tFamily info("qvdorvaxu_module_info",
                 "One series of value 1 per module the library names after the last scan; index "
                 "is its position within its pair, from 1.");
    tFamily properties("qvdorvaxu_module_property",
                       "Each property of each module, by its number, as "
                       "PXISA_PeripheralModule_GetInformation answers it.");
    for (const tPair& pair : scan.pairs) {
        // A pair without an answered count gets no sample; a 0 would read as a pair counted with
        // no modules.
        if (pair.counted) {
            pairs.add(pairLabels(pair), std::to_string(pair.count));
        }
        for (const tModule& module : pair.modules) {
            // The names go on the info series only; the property series carry pair and index,
            // enough to look the names up there.
            tLabels labels = moduleLabels(pair, module);
            labels.emplace_back("descriptive_name", module.name);
            labels.emplace_back("resource_name", module.resourceName);
            info.add(labels, "1");
            for (std::size_t i = 0; i < kPropertyCount; ++i) {
                // An unanswered property still holds a 0 in values, so known decides whether there
                // is a sample.
                if (module.known[i]) {
                    tLabels property = moduleLabels(pair, module);
                    property.emplace_back("property", std::to_string(kProperties[i]));
                    properties.add(property, std::to_string(module.values[i]));
                }
            }
        }
    }

    std::string text;
    // The order of this list is the order of the output.
    for (const tFamily* family :
         {&build, &status, &success, &duration, &ended, &found, &pairs, &info, &properties}) {
        family->writeTo(text);
    }
    return text;
}

} // namespace nMetrics
