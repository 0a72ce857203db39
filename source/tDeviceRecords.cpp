// SPDX-License-Identifier: MIT
#include "source/tDeviceRecords.h"

#include "protons/cruntime/compareFoldedText.h"
#include "protons/status/stlStatus.h"

#include <cstring>

namespace nQVDORVAX_1_3 {

using nQVBRIX000::checkContainer;
using nQVBRIX000::setContainerOutOfMemory;
using nQVBRIX000::tStatus;

namespace {

// Only the sign of the result counts. Device names decide only when the manufacturer names are
// equal, which keeps a manufacturer's records side by side.
int compareKeys(const tDeviceKeyView& left, const tDeviceKeyView& right) noexcept {
    const int mfgOrder = compareFoldedText(left.first, right.first);
    return mfgOrder != 0 ? mfgOrder : compareFoldedText(left.second, right.second);
}

// Appends the text and its NUL to names, which has room for them.
void appendText(nQVBRIX000::tArray<char>& names, const char* text, std::size_t length) noexcept {
    for (std::size_t i = 0; i <= length; ++i) {
        names.append(text[i]);
    }
}

} // namespace

tDeviceKeyView tDeviceRecords::keyOf(const tFiledRecord& record) const noexcept {
    return tDeviceKeyView(names.begin() + record.mfgName, names.begin() + record.deviceName);
}

bool tDeviceRecords::reserveRecords(std::size_t count, tStatus& status) noexcept {
    if (records.reserve(count)) {
        order.reserve(count);
    }
    return checkContainer(records, status) && checkContainer(order, status);
}

void tDeviceRecords::reserve(std::size_t count, tStatus& status) noexcept {
    if (status.isFatal() || !reserveRecords(count, status)) {
        return;
    }
    names.reserve(count <= SIZE_MAX / kNameBytesPerRecord ? count * kNameBytesPerRecord : SIZE_MAX);
    checkContainer(names, status);
}

bool tDeviceRecords::fileNames(const tDeviceInfo& record, std::size_t position, tFiledRecord& filed,
                               tStatus& status) noexcept {
    if (position != 0) {
        const tFiledRecord& before = records[order[position - 1]];
        const tDeviceKeyView key = keyOf(before);
        if (std::strcmp(key.first, record.mfgName.c_str()) == 0 &&
            std::strcmp(key.second, record.deviceName.c_str()) == 0) {
            filed.mfgName = before.mfgName;
            filed.deviceName = before.deviceName;
            return true;
        }
    }
    const std::size_t start = names.size();
    const std::size_t needed = record.mfgName.size() + record.deviceName.size() + 2;
    // Positions are 32 bits: name texts that would pass them count as no
    // memory, as would a block too large to be had.
    if (start > UINT32_MAX - needed) {
        setContainerOutOfMemory(status);
        return false;
    }
    if (!names.reserve(start + needed)) {
        checkContainer(names, status);
        return false;
    }
    appendText(names, record.mfgName.c_str(), record.mfgName.size());
    appendText(names, record.deviceName.c_str(), record.deviceName.size());
    filed.mfgName = static_cast<std::uint32_t>(start);
    filed.deviceName = static_cast<std::uint32_t>(start + record.mfgName.size() + 1);
    return true;
}

void tDeviceRecords::file(const tDeviceInfo& record, tStatus& status) noexcept {
    if (status.isFatal() || !reserveRecords(records.size() + 1, status)) {
        return;
    }
    const std::size_t position =
        upperBound(tDeviceKeyView(record.mfgName.c_str(), record.deviceName.c_str()));
    tFiledRecord filed;
    filed.identity = record.identity;
    filed.descriptiveName = record.descriptiveName;
    filed.resourceName = record.resourceName;
    if (!fileNames(record, position, filed, status)) {
        return;
    }
    // With room in both, neither append can fail.
    records.append(filed);
    order.append(0);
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

void tDeviceRecords::copyOut(const tFiledRecord& record, tDeviceInfo& found) const noexcept {
    const tDeviceKeyView key = keyOf(record);
    found.identity = record.identity;
    found.setNamePair(key.first, key.second);
    found.descriptiveName = record.descriptiveName;
    found.resourceName = record.resourceName;
}

bool tDeviceRecords::find(const tDeviceKeyView& key, std::int64_t index,
                          tDeviceInfo& found) const noexcept {
    const std::size_t first = lowerBound(key);
    if (index < 1 || static_cast<std::uint64_t>(index) > upperBound(key) - first) {
        return false;
    }
    copyOut(records[order[first + static_cast<std::size_t>(index) - 1]], found);
    return true;
}

bool tDeviceRecords::findByName(const char* name, tDeviceInfo& found) const noexcept {
    for (const std::uint32_t position : order) {
        if (std::strcmp(records[position].descriptiveName.c_str(), name) == 0) {
            copyOut(records[position], found);
            return true;
        }
    }
    return false;
}

} // namespace nQVDORVAX_1_3
