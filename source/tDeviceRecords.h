// SPDX-License-Identifier: MIT
// The records of a module directory, filed under their (manufacturer name,
// device name) key: in key order, and within a group of equal keys in the
// order they were filed. A refresh builds one of its own, then publishes it.
#ifndef QVDORVAXU_SOURCE_TDEVICERECORDS_H
#define QVDORVAXU_SOURCE_TDEVICERECORDS_H

#include "quarks/tArray.h"
#include "quarks/tStatus.h"
#include "source/tDeviceInfo.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace nQVDORVAX_1_3 {

// A key given as two NUL-terminated texts. Keys are ordered by manufacturer
// name, then device name, each compared without regard to the case of A to Z
// up to its first NUL; equal keys form a group.
using tDeviceKeyView = std::pair<const char*, const char*>;

class tDeviceRecords {
public:
    tDeviceRecords() noexcept = default;
    tDeviceRecords(tDeviceRecords&&) noexcept = default;
    tDeviceRecords& operator=(tDeviceRecords&&) noexcept = default;

    void swap(tDeviceRecords& other) noexcept {
        records.swap(other.records);
        order.swap(other.order);
    }

    // Makes room for `count` records in all, so that filing that many
    // allocates nothing. Without memory for it: kStatusMemoryFull (the
    // container rule). Does nothing when the status holds an error.
    void reserve(std::size_t count, nQVBRIX000::tStatus& status) noexcept;
    // Files a copy of the record after the records already in its group.
    // Without memory for it: nothing is filed, kStatusMemoryFull (the
    // container rule). Does nothing when the status holds an error.
    void file(const tDeviceInfo& record, nQVBRIX000::tStatus& status) noexcept;

    std::size_t size() const noexcept { return records.size(); }
    // The number of records in the key's group.
    std::uint32_t count(const tDeviceKeyView& key) const noexcept;
    // The index-th record of the key's group, counting from 1; null when the
    // group has no such record.
    const tDeviceInfo* find(const tDeviceKeyView& key, std::int64_t index) const noexcept;
    // The first record, in key order, whose descriptive name is exactly
    // `name`; null when there is none.
    const tDeviceInfo* findByName(const char* name) const noexcept;

private:
    // Positions in `order`: the first record of the key's group or of a
    // later group, and the first of a later group.
    std::size_t lowerBound(const tDeviceKeyView& key) const noexcept;
    std::size_t upperBound(const tDeviceKeyView& key) const noexcept;

    nQVBRIX000::tArray<tDeviceInfo> records; // in the order filed
    nQVBRIX000::tArray<std::uint32_t> order; // positions in records, in key order
};

} // namespace nQVDORVAX_1_3

#endif
