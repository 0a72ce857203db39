// SPDX-License-Identifier: MIT
// qvpxie list [MFG DEVICE] and qvpxie pairs: the modules of one pair or of
// every pair present, as the DLL answers for them.
#include "qvpxie/hostSession.h"

#include "chassisFormat/jsonText.h"
#include "qvpxie/libraryNames.h"
#include "qvpxie/statusNames.h"

#include <cstdio>

using nCommandLine::kExitLibraryError;
using nCommandLine::kExitSuccess;
using nJsonText::quotedUtf8;

// Empty rows give the count line alone, without a heading; the pairs command and a list that finds
// nothing rely on this.
std::string pairTable(const std::string& manufacturer, const std::string& device,
                      unsigned int count, const std::string& rows) {
    std::string text = manufacturer + " / " + device + ": " + std::to_string(count) +
                       (count == 1 ? " module\n" : " modules\n");
    if (!rows.empty()) {
        char heading[80];
        // The fixed columns add up to 3 + 2 + 37 + 2 + 24 = 68 characters, which fit the buffer
        // with their NUL. The widths have to follow those of the rows that moduleRow builds, or
        // the columns drift apart.
        std::snprintf(heading, sizeof heading, "%3s  %-37s  %-24s", "#", "descriptive name",
                      "resource name");
        text += heading;
        for (const unsigned int property : kProperties) { // "p0", "p100", ...
            // The buffer can be used again for each property because its text was already
            // appended; a column takes two spaces and at least four characters, so property 0 adds
            // "    p0".
            std::snprintf(heading, sizeof heading, "  %4s",
                          ("p" + std::to_string(property)).c_str());
            text += heading;
        }
        text += "\n" + rows;
    }
    return text;
}

namespace {

std::string pairJson(const std::string& manufacturer, const std::string& device,
                     unsigned int count) {
    // Bare fields without the enclosing braces, so that each caller can add its own fields, such
    // as the modules or the closest pair, to the same object.
    return "\"manufacturer\": " + quotedUtf8(manufacturer) + ", \"device\": " + quotedUtf8(device) +
           ", \"count\": " + std::to_string(count);
}

} // namespace

bool tHostSession::scanPresentPairs(bool withModules, std::vector<tPairModules>& pairs) {
    nQVBRIXS100_tStatus status{};
    // The size tells the DLL which form of the record it was given, so it is set before the call.
    // The larger debug form is used here because the whole record is handed to checked; the counts
    // below use the release form and pass on only the code.
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    updateCache_(&status);
    // Only an error ends the scan: after a warning checked returns true, and the warning is kept
    // for the status fields of the JSON document.
    if (!checked("qvPeripheralModule_UpdateCache", status.code, &status)) {
        return false;
    }
    // The pairs from the modules' own answers; the DLL's directory, as this
    // one scan left it, answers for each.
    for (const nPairs::tPresentPair& present : nPairs::findPresentPairs().pairs) {
        tPairModules modules;
        modules.pair = present;
        nQVBRIXS100_tStatus countStatus{};
        countStatus.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
        getCountNoCache_(present.libraryMfgName.c_str(), present.libraryDeviceName.c_str(),
                         &modules.count, &countStatus);
        if (!checked("qvPeripheralModule_GetCount_NoCache", countStatus.code)) {
            return false;
        }
        // The DLL counts modules from 1, so a count of 3 asks for 1, 2 and 3. Without withModules
        // no row is asked for, and the empty table later makes pairTable print the count line
        // alone.
        for (unsigned int index = 1; withModules && index <= modules.count; ++index) {
            if (!moduleRow(present.libraryMfgName, present.libraryDeviceName, index, modules)) {
                return false;
            }
        }
        // A pair is added only once its count and all its requested rows are in. After a false
        // return the vector may still hold earlier pairs, which listPresent drops by returning at
        // once.
        pairs.push_back(modules);
    }
    return true;
}

int tHostSession::pairs() {
    return listPresent(false);
}

int tHostSession::list() {
    // The first word is the command itself, so a single word means that no pair was named. Any
    // other number must be at least three, since words 1 and 2 are read below without a check.
    if (options_.words.size() == 1) {
        return listPresent(true);
    }
    const std::string& manufacturer = options_.words[1];
    const std::string& device = options_.words[2];
    // The DLL is asked with the library's bytes, while the output keeps the names in the UTF-8 the
    // user typed; the two must not be mixed up.
    const std::string libraryMfgName = nNames::libraryNameOfUtf8(manufacturer);
    const std::string libraryDeviceName = nNames::libraryNameOfUtf8(device);
    tPairModules modules;
    if (!checked("PXISA_PeripheralModule_GetCount",
                 getCount_(libraryMfgName.c_str(), libraryDeviceName.c_str(), &modules.count))) {
        return kExitLibraryError;
    }
    // A count of zero is not an error to the DLL, so checked lets it pass; it is turned into a
    // failure here.
    if (modules.count == 0) {
        return listNothingFound(manufacturer, device);
    }
    for (unsigned int index = 1; index <= modules.count; ++index) {
        if (!moduleRow(libraryMfgName, libraryDeviceName, index, modules)) {
            return kExitLibraryError;
        }
    }
    if (options_.json) {
        std::printf("{%s, \"modules\": [%s], %s}\n",
                    pairJson(manufacturer, device, modules.count).c_str(), modules.json.c_str(),
                    statusFields().c_str());
    } else {
        std::fputs(pairTable(manufacturer, device, modules.count, modules.table).c_str(), stdout);
    }
    return kExitSuccess;
}

// No module of the pair: a typo, most likely, or a name that differs from
// one present in the case of a letter the library does not fold.
int tHostSession::listNothingFound(const std::string& manufacturer, const std::string& device) {
    // The pairs are looked up only now, for the hint in the message; a list that finds its pair
    // never needs them.
    const nPairs::tPresentPairs present = nPairs::findPresentPairs();
    const nPairs::tPresentPair* closest = nPairs::closestPair(present.pairs, manufacturer, device);
    std::string reason = "no module of " + manufacturer + " / " + device;
    if (closest == nullptr) {
        reason += "; no module is present";
    } else {
        reason +=
            "; the closest pair present is " + closest->manufacturer + " / " + closest->device;
        // Each pair is joined by a newline so that one comparison covers both names and still
        // keeps the border between them: "AB" with "C" does not equal "A" with "BC".
        if (nPairs::differOnlyBeyondAtoZInCase(manufacturer + "\n" + device,
                                               closest->manufacturer + "\n" + closest->device)) {
            reason += ", which differs in the case of letters the library compares as they "
                      "are (it folds only A to Z)";
        }
        reason += " (qvpxie pairs lists them all)";
    }
    // The reason goes to standard error in both forms, so standard output carries only the JSON
    // document or the table.
    std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
    if (options_.json) {
        // The strings built inside the call live until printf returns, which is what makes their
        // c_str() pointers usable here.
        std::printf(
            "{%s, \"modules\": [], \"closest\": %s, %s, %s}\n",
            pairJson(manufacturer, device, 0).c_str(),
            closest == nullptr ? "null"
                               : ("{\"manufacturer\": " + quotedUtf8(closest->manufacturer) +
                                  ", \"device\": " + quotedUtf8(closest->device) + "}")
                                     .c_str(),
            statusFields().c_str(), nCommandLine::failureFields(kExitLibraryError, reason).c_str());
    } else {
        std::fputs(pairTable(manufacturer, device, 0, "").c_str(), stdout);
    }
    return kExitLibraryError;
}

// list with no pair (withModules) and pairs: every pair present, with its
// modules or with its count alone.
int tHostSession::listPresent(bool withModules) {
    std::vector<tPairModules> pairs;
    if (!scanPresentPairs(withModules, pairs)) {
        return kExitLibraryError;
    }
    std::string json;
    std::string text;
    unsigned int total = 0;
    for (const tPairModules& modules : pairs) {
        // The separator depends on json being empty, which holds only for the first pair, since
        // each item adds at least its braces.
        json += std::string(json.empty() ? "" : ", ") + "{" +
                pairJson(modules.pair.manufacturer, modules.pair.device, modules.count) +
                (withModules ? ", \"modules\": [" + modules.json + "]}" : "}");
        // Tables are set apart by a blank line.
        text +=
            std::string(withModules && !text.empty() ? "\n" : "") +
            pairTable(modules.pair.manufacturer, modules.pair.device, modules.count, modules.table);
        total += modules.count;
    }
    if (options_.json) {
        // The overall count is written only for list: pairs with 2 and 3 modules give 5. The pairs
        // command leaves it out and has just the count of each pair.
        std::printf("{\"pairs\": [%s]%s, %s}\n", json.c_str(),
                    withModules ? (", \"count\": " + std::to_string(total)).c_str() : "",
                    statusFields().c_str());
    } else {
        // An empty chassis counts as success here, unlike a named pair that is not found, which
        // exits with the library error.
        std::fputs(pairs.empty() ? "no modules present\n" : text.c_str(), stdout);
    }
    return kExitSuccess;
}
