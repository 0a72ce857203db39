// SPDX-License-Identifier: MIT
#include "source/tDeviceList.h"

#include "quarks/tMutexGuard.h"

namespace nQVDORVAX_1_3 {

using nQVBRIX000::tMutexGuard;
using nQVBRIX000::tStatus;

// Every lookup holds the cache mutex for its whole run; the guard takes
// nothing when the status already holds an error or the wait fails, and the
// records are only touched while the mutex is held.

std::uint32_t tDeviceList::getCount(const tDeviceKeyView& key, tStatus& status) noexcept {
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return 0;
    }
    return records.count(key);
}

tDeviceRecords tDeviceList::publish(tDeviceRecords built, std::uint64_t scan,
                                    tStatus& status) noexcept {
    // The scan's own error must not keep it from publishing: the wait goes
    // on a status of its own, whose failure joins the scan's afterwards.
    tStatus waitStatus;
    {
        tMutexGuard guard(cacheMutex, waitStatus);
        if (waitStatus.isNotFatal() && scan > publishedScan) {
            records.swap(built); // no allocation, nothing that can fail halfway
            publishedScan = scan;
            lastPublishedSize.store(records.size(), std::memory_order_relaxed);
        }
    }
    if (waitStatus.isFatal()) {
        nQVBRIXS100_assignStatus(status, waitStatus);
    }
    return built;
}

tDeviceInfo tDeviceList::getDeviceInfo(const tDeviceKeyView& key, std::int32_t index,
                                       tStatus& status) noexcept {
    if (index == 0) {
        QV_SET_STATUS(status, kStatusInvalidParameter);
    }
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return kEmptyDeviceInfo;
    }
    // A negative index or one past the group's size finds nothing.
    tDeviceInfo found;
    if (!records.find(key, index, found)) {
        QV_SET_STATUS(status, kStatusResourceNotFound);
    }
    return found;
}

tDeviceInfo tDeviceList::getDeviceInfoByName(const char* name, tStatus& status) noexcept {
    tMutexGuard guard(cacheMutex, status);
    if (status.isFatal()) {
        return kEmptyDeviceInfo;
    }
    tDeviceInfo found;
    if (!records.findByName(name, found)) {
        QV_SET_STATUS(status, kStatusResourceNotFound);
    }
    return found;
}

} // namespace nQVDORVAX_1_3
