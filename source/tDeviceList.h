// SPDX-License-Identifier: MIT
// The module directory: the records of the last published refresh, guarded
// by the cache mutex.
#ifndef QVDORVAXU_SOURCE_TDEVICELIST_H
#define QVDORVAXU_SOURCE_TDEVICELIST_H

#include "quarks/tMutex.h"
#include "quarks/tStatus.h"
#include "source/tDeviceInfo.h"
#include "source/tDeviceRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nQVDORVAX_1_3 {

class tDeviceList {
public:
    explicit tDeviceList(nQVBRIX000::tStatus& status) noexcept : cacheMutex(status) {}
    tDeviceList(const tDeviceList&) = delete;
    tDeviceList& operator=(const tDeviceList&) = delete;

    std::uint32_t getCount(const tDeviceKeyView& key, nQVBRIX000::tStatus& status) noexcept;
    // The index-th record of the key's group, counting from 1.
    tDeviceInfo getDeviceInfo(const tDeviceKeyView& key, std::int32_t index,
                              nQVBRIX000::tStatus& status) noexcept;
    // The first record, in key order, with exactly this descriptive name.
    tDeviceInfo getDeviceInfoByName(const char* name, nQVBRIX000::tStatus& status) noexcept;

    // Numbers a scan as it begins: a later scan gets a larger number.
    std::uint64_t beginScan() noexcept { return scansBegun.fetch_add(1) + 1; }
    // Puts the records a scan built in place of the directory's, in one step
    // under the cache mutex, unless a scan begun later has published
    // already. Returns what it replaced, or `built` itself when it did not
    // publish, for the caller to free outside the lock. Works also when the
    // status holds the scan's error; a mutex that cannot be had publishes
    // nothing and records its error, unless the status holds one.
    tDeviceRecords publish(tDeviceRecords built, std::uint64_t scan,
                           nQVBRIX000::tStatus& status) noexcept;
    // How many records the directory held when it was last published: a
    // scan makes room for as many modules before it looks for them.
    std::size_t publishedSize() const noexcept {
        return lastPublishedSize.load(std::memory_order_relaxed);
    }

private:
    // Declared first so that it is destroyed after every record.
    nQVBRIX000::tMutex cacheMutex;
    tDeviceRecords records;
    std::uint64_t publishedScan = 0; // guarded by cacheMutex
    std::atomic<std::uint64_t> scansBegun{0};
    std::atomic<std::size_t> lastPublishedSize{0};
};

} // namespace nQVDORVAX_1_3

#endif
