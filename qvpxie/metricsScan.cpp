// SPDX-License-Identifier: MIT
#include "qvpxie/metricsScan.h"

#include "qvpxie/chassisPairs.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace nMetrics {

namespace {

// Keeps the first error of the result and the call it came from.
class tFirstError {
public:
    // Both references are written by check, so the scan and the failure must outlive this object.
    tFirstError(tScanResult& scan, tFailure& failure) : scan_(scan), failure_(failure) {}
    // Whether code is no error; an error is kept when it is the first.
    bool check(int code, const char* call, const std::string& where = "") {
        // Zero and positive codes pass, so a warning does not count as a failure.
        if (code >= 0) {
            return true;
        }
        // A negative status means that an error is already kept. If GetName gives -5 and a later
        // call -7, the status stays -5 with GetName's call; a warning in the status is replaced by
        // the first error.
        if (scan_.status >= 0) {
            scan_.status = code;
            failure_.call = call;
            failure_.where = where;
        }
        return false;
    }

private:
    tScanResult& scan_;
    tFailure& failure_;
};

// The text of a buffer up to its first NUL, or the whole buffer without one.
template <std::size_t size>
std::string textOf(const char (&buffer)[size]) {
    return std::string(buffer, std::find(buffer, buffer + size, '\0'));
}

// Zeroing first means that a field the DLL leaves alone reads as code 0 or an empty file name,
// never as stray memory.
nQVBRIXS100_tStatus emptyRecord(std::uint32_t size) {
    nQVBRIXS100_tStatus record;
    std::memset(&record, 0, sizeof record);
    record.structSize = size;
    return record;
}

// Only a failed GetName clears named; a property that fails leaves the module usable, with that
// property marked as not known.
tModule askModule(const tLibraryCalls& calls, const tPair& pair, unsigned int index,
                  tFirstError& errors, bool& named) {
    tModule module;
    module.index = index;
    // Room for 37 and 24 characters and their NUL.
    char name[38] = {};
    char resourceName[25] = {};
    named = errors.check(calls.getName(pair.libraryMfgName.c_str(), pair.libraryDeviceName.c_str(),
                                       static_cast<int>(index), name, resourceName),
                         "PXISA_PeripheralModule_GetName");
    if (!named) {
        return module;
    }
    module.name = textOf(name);
    module.resourceName = textOf(resourceName);
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        unsigned int value = 0;
        module.known[i] =
            errors.check(calls.getInformation(module.name.c_str(), "", kProperties[i], &value),
                         "PXISA_PeripheralModule_GetInformation");
        // The 0 is a filler when the call failed; known tells it from a property whose value
        // really is 0.
        module.values[i] = module.known[i] ? value : 0;
    }
    return module;
}

} // namespace

// An error does not end the scan: it is recorded, and the remaining pairs are still asked, so the
// result can be partial with a negative status.
tScanResult scanChassis(const tLibraryCalls& calls, tFailure& failure) {
    tScanResult scan;
    failure = tFailure();
    tFirstError errors(scan, failure);
    nQVBRIXS100_tStatus record = emptyRecord(nQVBRIXS100_tStatus_kDebugSize1);
    // The duration comes from the steady clock, which a change of the system time cannot bend; the
    // end time needs the system clock because it is a date.
    const auto start = std::chrono::steady_clock::now();
    calls.updateCache(&record);
    const auto end = std::chrono::steady_clock::now();
    scan.endMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    scan.durationMicroseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(end - start).count());
    // Stored directly, not through check, so that a warning is kept too. It has to come before the
    // first check, which looks at this status to decide whether an error is the first.
    scan.status = record.code;
    if (record.code < 0) {
        failure.call = "qvPeripheralModule_UpdateCache";
        if (record.fileName[0] != '\0') {
            failure.where = textOf(record.fileName) + ":" + std::to_string(record.lineNumber);
        }
    }

    const nPairs::tPresentPairs present = nPairs::findPresentPairs();
    errors.check(present.findStatus, "the listing of the pairs present");
    for (const nPairs::tPresentPair& found : present.pairs) {
        tPair pair;
        pair.libraryMfgName = found.libraryMfgName;
        pair.libraryDeviceName = found.libraryDeviceName;
        nQVBRIXS100_tStatus countRecord = emptyRecord(nQVBRIXS100_tStatus_kReleaseSize1);
        unsigned int count = 0;
        calls.getCountNoCache(pair.libraryMfgName.c_str(), pair.libraryDeviceName.c_str(), &count,
                              &countRecord);
        pair.counted = errors.check(countRecord.code, "qvPeripheralModule_GetCount_NoCache");
        // A pair that could not be counted gets 0, which skips the loop below, but it is still
        // added, with counted false.
        pair.count = pair.counted ? count : 0;
        // Up to the first module GetName does not name: a count that no
        // names back is not followed further.
        bool named = true;
        // If the count is 5 and GetName fails at 4, modules 1 to 3 are kept and the pair's count
        // stays 5.
        for (unsigned int index = 1; named && index <= pair.count; ++index) {
            tModule module = askModule(calls, pair, index, errors, named);
            if (named) {
                pair.modules.push_back(module);
            }
        }
        scan.pairs.push_back(pair);
    }
    return scan;
}

} // namespace nMetrics
