// SPDX-License-Identifier: MIT
#include "source/tDeviceList.h"

#include "protons/cruntime/compareFoldedText.h"
#include "quarks/tMutexGuard.h"

#include <iterator>

namespace nQVDORVAX_1_3 {

using nQVBRIX000::tMutexGuard;
using nQVBRIX000::tStatus;

int tDeviceKeyLess::compare(const char* left, const char* right) noexcept {
    return compareFoldedText(left, right);
}

// Every operation holds the cache mutex for its whole run; the guard takes
// nothing when the status already holds an error or the wait fails, and the
// map is only touched while the mutex is held.

void tDeviceList::clear(tStatus& status) {
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return;
    }
    records.clear();
}

void fileRecord(tDeviceRecords& records, const tDeviceInfo& deviceInfo) {
    // A multimap inserts at the end of the range of equal keys.
    records.emplace(tDeviceKey(deviceInfo.mfgName, deviceInfo.deviceName), deviceInfo);
}

std::uint32_t countRecords(const tDeviceRecords& records, const tDeviceKeyView& key) noexcept {
    const auto group = records.equal_range(key);
    return static_cast<std::uint32_t>(std::distance(group.first, group.second));
}

void tDeviceList::add(const tDeviceInfo& deviceInfo, tStatus& status) {
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return;
    }
    fileRecord(records, deviceInfo);
}

std::uint32_t tDeviceList::getCount(const tDeviceKeyView& key, tStatus& status) {
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return 0;
    }
    return countRecords(records, key);
}

void tDeviceList::publish(tDeviceRecords& built, std::uint64_t scan, tStatus& status) {
    // The scan's own error must not keep it from publishing: the wait goes
    // on a status of its own, whose failure joins the scan's afterwards.
    tStatus waitStatus;
    {
        tMutexGuard guard(cacheMutex, waitStatus);
        if (waitStatus.isNotFatal() && scan > publishedScan) {
            records.swap(built); // no allocation, nothing that can fail halfway
            publishedScan = scan;
        }
    }
    if (waitStatus.isFatal()) {
        nQVBRIXS100_assignStatus(status, waitStatus);
    }
}

tDeviceInfo tDeviceList::getDeviceInfo(const tDeviceKeyView& key, std::int32_t index,
                                       tStatus& status) {
    if (index == 0) {
        QV_SET_STATUS(status, kStatusInvalidParameter);
    }
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return kEmptyDeviceInfo;
    }
    // Walk the group from its first record; a negative index or one past the
    // group's size runs off its end. Counted in 64 bits: INT32_MIN must not
    // overflow on its way down.
    std::int64_t remaining = index;
    const auto group = records.equal_range(key);
    for (auto entry = group.first; entry != group.second; ++entry) {
        if (--remaining == 0) {
            return entry->second;
        }
    }
    QV_SET_STATUS(status, kStatusResourceNotFound);
    return kEmptyDeviceInfo;
}

tDeviceInfo tDeviceList::getDeviceInfoByName(std::string_view name, tStatus& status) {
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return kEmptyDeviceInfo;
    }
    for (const auto& entry : records) {
        if (entry.second.descriptiveName == name) {
            return entry.second;
        }
    }
    QV_SET_STATUS(status, kStatusResourceNotFound);
    return kEmptyDeviceInfo;
}

} // namespace nQVDORVAX_1_3
