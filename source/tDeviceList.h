// SPDX-License-Identifier: MIT
// The module directory: module records filed under their (manufacturer
// name, device name) pair, guarded by the cache mutex.
#ifndef QVDORVAXU_SOURCE_TDEVICELIST_H
#define QVDORVAXU_SOURCE_TDEVICELIST_H

#include "quarks/tMutex.h"
#include "quarks/tStatus.h"
#include "source/tDeviceInfo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace nQVDORVAX_1_3 {

using tDeviceKey = std::pair<std::string, std::string>;
// A key given as two NUL-terminated texts, for lookups that copy nothing.
using tDeviceKeyView = std::pair<const char*, const char*>;

// Orders keys by manufacturer name, then device name, each compared without
// regard to the case of A to Z up to its first NUL.
struct tDeviceKeyLess {
    using is_transparent = void;

    template <class tLeft, class tRight>
    bool operator()(const tLeft& left, const tRight& right) const noexcept {
        const int mfgOrder = compare(text(left.first), text(right.first));
        return mfgOrder != 0 ? mfgOrder < 0 : compare(text(left.second), text(right.second)) < 0;
    }

private:
    static const char* text(const std::string& value) noexcept { return value.c_str(); }
    static const char* text(const char* value) noexcept { return value; }
    static int compare(const char* left, const char* right) noexcept;
};

// The records of a directory, in key order; within a group in the order
// they were filed. A refresh builds one of its own before it publishes it.
using tDeviceRecords = std::multimap<tDeviceKey, tDeviceInfo, tDeviceKeyLess>;

// Files a copy after the records already in its group.
void fileRecord(tDeviceRecords& records, const tDeviceInfo& deviceInfo);
// The number of records in the key's group.
std::uint32_t countRecords(const tDeviceRecords& records, const tDeviceKeyView& key) noexcept;

class tDeviceList {
public:
    explicit tDeviceList(nQVBRIX000::tStatus& status) noexcept : cacheMutex(status) {}
    tDeviceList(const tDeviceList&) = delete;
    tDeviceList& operator=(const tDeviceList&) = delete;

    void clear(nQVBRIX000::tStatus& status);
    // Files a copy after the records already in its group.
    void add(const tDeviceInfo& deviceInfo, nQVBRIX000::tStatus& status);
    std::uint32_t getCount(const tDeviceKeyView& key, nQVBRIX000::tStatus& status);
    // The index-th record of the key's group, counting from 1.
    tDeviceInfo getDeviceInfo(const tDeviceKeyView& key, std::int32_t index,
                              nQVBRIX000::tStatus& status);
    // The first record, in key order, with exactly this descriptive name.
    tDeviceInfo getDeviceInfoByName(std::string_view name, nQVBRIX000::tStatus& status);

    // Numbers a scan as it begins: a later scan gets a larger number.
    std::uint64_t beginScan() noexcept { return scansBegun.fetch_add(1) + 1; }
    // Puts the records a scan built in place of the directory's, in one step
    // under the cache mutex, unless a scan begun later has published
    // already. `built` then holds what was replaced (or, not published,
    // stays as it was), for the caller to free outside the lock. Works also
    // when the status holds the scan's error; a mutex that cannot be had
    // publishes nothing and records its error, unless the status holds one.
    void publish(tDeviceRecords& built, std::uint64_t scan, nQVBRIX000::tStatus& status);

private:
    // Declared first so that it is destroyed after every record.
    nQVBRIX000::tMutex cacheMutex;
    tDeviceRecords records;
    std::uint64_t publishedScan = 0; // guarded by cacheMutex
    std::atomic<std::uint64_t> scansBegun{0};
};

} // namespace nQVDORVAX_1_3

#endif
