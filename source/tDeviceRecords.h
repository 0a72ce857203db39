// SPDX-License-Identifier: MIT
// The records of a module directory, filed under their (manufacturer name,
// device name) key: in key order, and within a group of equal keys in the
// order they were filed. A refresh builds one of its own, then publishes it.
#ifndef QVDORVAXU_SOURCE_TDEVICERECORDS_H
#define QVDORVAXU_SOURCE_TDEVICERECORDS_H

#include "quarks/tArray.h"
#include "quarks/tFixedText.h"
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

// What the directory keeps of a record: the identity bytes and the two names
// formed from them in place, the name pair as the positions of its two texts
// in the directory's name texts (about a hundred bytes in all, where a
// tDeviceInfo holds room for the longest names).
struct tFiledRecord {
    tModuleIdentity identity;
    nQVBRIX000::tFixedText<kMaxDescriptiveNameLength> descriptiveName;
    nQVBRIX000::tFixedText<kMaxResourceNameLength> resourceName;
    std::uint32_t mfgName;    // position of the manufacturer name and its NUL
    std::uint32_t deviceName; // position of the device name and its NUL
};

class tDeviceRecords {
public:
    tDeviceRecords() noexcept = default;
    tDeviceRecords(tDeviceRecords&&) noexcept = default;
    tDeviceRecords& operator=(tDeviceRecords&&) noexcept = default;

    void swap(tDeviceRecords& other) noexcept {
        records.swap(other.records);
        order.swap(other.order);
        names.swap(other.names);
    }

    // Makes room for `count` records in all, and for name texts of
    // kNameBytesPerRecord bytes each, so that filing that many records whose
    // names fit allocates nothing. Without memory for it: kStatusMemoryFull
    // (the container rule). Does nothing when the status holds an error.
    void reserve(std::size_t count, nQVBRIX000::tStatus& status) noexcept;
    // Files a copy of the record after the records already in its group. Its
    // names take no room when the record filed last in its group has the
    // same bytes; otherwise they are added to the name texts, which grow when
    // they have no room. Without memory for it: nothing is filed,
    // kStatusMemoryFull (the container rule). Does nothing when the status
    // holds an error.
    void file(const tDeviceInfo& record, nQVBRIX000::tStatus& status) noexcept;

    std::size_t size() const noexcept { return records.size(); }
    // The number of records in the key's group.
    std::uint32_t count(const tDeviceKeyView& key) const noexcept;
    // Copies the index-th record of the key's group, counting from 1, into
    // `found`; false, and `found` as it was, when the group has no such
    // record.
    bool find(const tDeviceKeyView& key, std::int64_t index, tDeviceInfo& found) const noexcept;
    // Copies the first record, in key order, whose descriptive name is
    // exactly `name` into `found`; false, and `found` as it was, when there
    // is none.
    bool findByName(const char* name, tDeviceInfo& found) const noexcept;

    // The room for name texts that reserve() makes per record: a name pair
    // such as "ACME" and "X-1" takes 9 bytes.
    static constexpr std::size_t kNameBytesPerRecord = 16;

private:
    // Positions in `order`: the first record of the key's group or of a
    // later group, and the first of a later group.
    std::size_t lowerBound(const tDeviceKeyView& key) const noexcept;
    std::size_t upperBound(const tDeviceKeyView& key) const noexcept;
    tDeviceKeyView keyOf(const tFiledRecord& record) const noexcept;
    // Room for `count` records in all; false, with kStatusMemoryFull, when
    // there is none.
    bool reserveRecords(std::size_t count, nQVBRIX000::tStatus& status) noexcept;
    // The record's names as the filed record before `position` in key order
    // holds them, when it holds the same bytes; else added to the name texts.
    // False, with kStatusMemoryFull, when they cannot be added.
    bool fileNames(const tDeviceInfo& record, std::size_t position, tFiledRecord& filed,
                   nQVBRIX000::tStatus& status) noexcept;
    void copyOut(const tFiledRecord& record, tDeviceInfo& found) const noexcept;

    nQVBRIX000::tArray<tFiledRecord> records; // in the order filed
    nQVBRIX000::tArray<std::uint32_t> order;  // positions in records, in key order
    nQVBRIX000::tArray<char> names;           // the name texts, each ended by a NUL
};

} // namespace nQVDORVAX_1_3

#endif
