// SPDX-License-Identifier: MIT
#include "source/tDeviceRecords.h"

#include "protons/cruntime/compareFoldedText.h"
#include "protons/status/stlStatus.h"

#include <cstring>

namespace nQVDORVAX_1_3 {

using nQVBRIX000::checkContainer;
using nQVBRIX000::tStatus;

namespace {

// Only the sign of the result counts. Device names decide only when the manufacturer names are
// equal, which keeps a manufacturer's records side by side.
int compareKeys(const tDeviceKeyView& left, const tDeviceKeyView& right) noexcept {
    const int mfgOrder = compareFoldedText(left.first, right.first);
    return mfgOrder != 0 ? mfgOrder : compareFoldedText(left.second, right.second);
}

// The view borrows the record's own texts, so it must not outlive the record or a move of it.
tDeviceKeyView keyOf(const tDeviceInfo& record) noexcept {
    return tDeviceKeyView(record.mfgName.c_str(), record.deviceName.c_str());
}

} // namespace

void tDeviceRecords::reserve(std::size_t count, tStatus& status) noexcept {
    if (status.isFatal()) {
        return;
    }
    // The second array is grown only once the first has its room; each is then checked in turn, so
    // a failure of either reaches the status.
    if (records.reserve(count)) {
        order.reserve(count);
    }
    if (checkContainer(records, status)) {
        checkContainer(order, status);
    }
}

// Records stay where they were appended; only their 32-bit positions are shifted to keep key
// order. Taking the upper bound puts a duplicate key after its equals.
void tDeviceRecords::file(const tDeviceInfo& record, tStatus& status) noexcept {
    reserve(records.size() + 1, status);
    if (status.isFatal()) {
        return;
    }
    // With room in both, neither append can fail.
    const std::size_t position = upperBound(keyOf(record));
    records.append(record);
    order.append(0);
    // Opens a gap from the back. With order {0, 1} and record 2 belonging at position 1: {0, 1,
    // 0}, then {0, 1, 1}, then {0, 2, 1}.
    for (std::size_t i = order.size() - 1; i > position; --i) {
        order[i] = order[i - 1];
    }
    order[position] = static_cast<std::uint32_t>(records.size() - 1);
}

// Binary search: entries before `first` are less than the key, entries from `last` on are not. It
// needs `order` sorted by the same comparison.
std::size_t tDeviceRecords::lowerBound(const tDeviceKeyView& key) const noexcept {
    std::size_t first = 0;
    std::size_t last = order.size();
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (compareKeys(keyOf(records[order[middle]]), key) < 0) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

std::size_t tDeviceRecords::upperBound(const tDeviceKeyView& key) const noexcept {
    std::size_t first = 0;
    std::size_t last = order.size();
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        // Equal keys also move `first` on, so the search ends past the group.
        if (compareKeys(key, keyOf(records[order[middle]])) >= 0) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

// For a key with no records both bounds meet, giving 0.
std::uint32_t tDeviceRecords::count(const tDeviceKeyView& key) const noexcept {
    return static_cast<std::uint32_t>(upperBound(key) - lowerBound(key));
}

const tDeviceInfo* tDeviceRecords::find(const tDeviceKeyView& key,
                                        std::int64_t index) const noexcept {
    const std::size_t first = lowerBound(key);
    // Testing for less than 1 first keeps a negative index from turning into a huge unsigned one.
    // With bounds 3 and 5, indexes 1 and 2 pick order[3] and order[4]; 3 exceeds the size 2.
    if (index < 1 || static_cast<std::uint64_t>(index) > upperBound(key) - first) {
        return nullptr;
    }
    return &records[order[first + static_cast<std::size_t>(index) - 1]];
}

const tDeviceInfo* tDeviceRecords::findByName(const char* name) const noexcept {
    // A linear walk, as `order` is not sorted by this name; going through it makes the first in
    // key order win among duplicates. Case matters here, unlike in keys.
    for (const std::uint32_t position : order) {
        if (std::strcmp(records[position].descriptiveName.c_str(), name) == 0) {
            return &records[position];
        }
    }
    return nullptr;
}

} // namespace nQVDORVAX_1_3
