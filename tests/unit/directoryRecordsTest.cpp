// SPDX-License-Identifier: MIT
// The directory's records, filed under their keys (tDeviceRecords).
#include "source/tDeviceRecords.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/allocationFailure.h"
#include "tests/unit/deviceRecords.h"
#include "tests/unit/simulatedTest.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::tDeviceKeyView;
using nQVDORVAX_1_3::tDeviceRecords;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

std::string folded(std::string text) {
    for (char& c : text) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

struct tFiled {
    std::string mfgName;
    std::string deviceName;
    std::string name; // unique: the filing number
};

class DirectoryRecords : public tSimulatedTest {
protected:
    void TearDown() override { EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0); }
};

} // namespace

// Many records with few keys, in every mix of letter case and of bytes that
// fold to nothing (above 0x7F, "_" between the cases): each group's records
// come back in the order filed, the groups in key order, and the lookups of
// a group agree with a plain stable sort of the same records.
TEST_F(DirectoryRecords, filingOrderAndLookupsAgreeWithAStableSort) {
    const std::vector<std::string> mfgNames = {"ACME",  "acme",      "AcMe", "acm",
                                               "ACME_", "\xe9t\xe9", "",     "Z"};
    const std::vector<std::string> deviceNames = {"X-1", "x-1", "X-2", "x", "\xc9T\xc9"};
    std::mt19937 random(17);
    std::vector<tFiled> filed;
    tDeviceRecords records;
    tStatus status;
    for (int i = 0; i < 300; ++i) {
        const tFiled record{mfgNames[random() % mfgNames.size()],
                            deviceNames[random() % deviceNames.size()], std::to_string(i)};
        records.file(makeRecord(record.mfgName, record.deviceName, record.name), status);
        filed.push_back(record);
    }
    ASSERT_TRUE(status.isSuccess());
    ASSERT_EQ(records.size(), filed.size());

    std::vector<tFiled> sorted = filed;
    std::stable_sort(sorted.begin(), sorted.end(), [](const tFiled& a, const tFiled& b) {
        const std::string aMfg = folded(a.mfgName);
        const std::string bMfg = folded(b.mfgName);
        const auto bytes = [](const std::string& text) {
            return std::vector<unsigned char>(text.begin(), text.end());
        };
        if (aMfg != bMfg) {
            return bytes(aMfg) < bytes(bMfg);
        }
        return bytes(folded(a.deviceName)) < bytes(folded(b.deviceName));
    });
    for (const std::string& mfgName : mfgNames) {
        for (const std::string& deviceName : deviceNames) {
            std::vector<std::string> expected;
            for (const tFiled& record : sorted) {
                if (folded(record.mfgName) == folded(mfgName) &&
                    folded(record.deviceName) == folded(deviceName)) {
                    expected.push_back(record.name);
                }
            }
            const tDeviceKeyView key(mfgName.c_str(), deviceName.c_str());
            std::vector<std::string> found;
            tDeviceInfo record;
            for (std::int64_t index = 1; records.find(key, index, record); ++index) {
                found.push_back(record.descriptiveName.c_str());
            }
            EXPECT_EQ(found, expected) << mfgName << " / " << deviceName;
            EXPECT_EQ(records.count(key), expected.size());
            EXPECT_FALSE(records.find(key, 0, record));
            EXPECT_FALSE(records.find(key, -1, record));
        }
    }
    // By name: the first in key order of the records with that name.
    records.file(makeRecord("ZZZ", "late", sorted[5].name), status);
    records.file(makeRecord("", "", sorted[7].name, 99), status);
    tDeviceInfo byName;
    ASSERT_TRUE(records.findByName(sorted[5].name.c_str(), byName));
    EXPECT_EQ(byName.mfgName.c_str(), sorted[5].mfgName);
    ASSERT_TRUE(records.findByName(sorted[7].name.c_str(), byName));
    EXPECT_EQ(byName.identity.bus, 99);
    EXPECT_FALSE(records.findByName("none", byName));
    EXPECT_EQ(byName.identity.bus, 99); // as it was
}

// Room made beforehand: filing needs no memory. Without memory, filing
// changes nothing and names the container rule.
TEST_F(DirectoryRecords, filingWithoutMemoryFilesNothing) {
    tDeviceRecords records;
    tStatus status;
    records.reserve(2, status);
    ASSERT_TRUE(status.isSuccess());
    {
        const nAllocation::tFailAllocations failing;
        records.file(makeRecord("ACME", "X-1", "first"), status);
        records.file(makeRecord("ACME", "X-1", "second"), status);
        EXPECT_TRUE(status.isSuccess());
        records.file(makeRecord("ACME", "X-1", "third"), status);
    }
    EXPECT_EQ(status.getCode(), kStatusMemoryFull);
    EXPECT_STREQ(status.getFileName(), "protons/status/stlStatus.cpp");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records.count(tDeviceKeyView("acme", "x-1")), 2u);

    for (long spared : {0L, 1L, 2L}) { // the records, their order, the names
        tDeviceRecords fresh;
        tStatus failed;
        {
            const nAllocation::tFailAllocations failing(spared);
            fresh.reserve(5, failed);
        }
        EXPECT_EQ(failed.getCode(), kStatusMemoryFull) << spared;
        EXPECT_EQ(fresh.size(), 0u);
        // An error already there: nothing is done.
        fresh.file(makeRecord("A", "B", "C"), failed);
        EXPECT_EQ(fresh.size(), 0u);
    }
}

// Each record's names come back with the bytes it was filed with, also when
// its group holds other spellings (ACME and acme) or names of the longest
// length, Latin-1 and UTF-8 bytes among them.
TEST_F(DirectoryRecords, eachRecordKeepsTheBytesOfItsNames) {
    const std::string longest(255, '\xe9');
    const std::string utf8 = "\xe6\x9d\xb1\xe4\xba\xac";
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"ACME", "X-1"}, {"acme", "x-1"}, {"ACME", "X-1"},    {"ACME", "X-1"}, {"AcMe", "X-1"},
        {longest, utf8}, {longest, utf8}, {longest, longest}, {"", ""},        {"ACME", "X-1"}};
    tDeviceRecords records;
    tStatus status;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        records.file(makeRecord(pairs[i].first, pairs[i].second, std::to_string(i)), status);
    }
    ASSERT_TRUE(status.isSuccess());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        tDeviceInfo found;
        ASSERT_TRUE(records.findByName(std::to_string(i).c_str(), found)) << i;
        EXPECT_EQ(found.mfgName.c_str(), pairs[i].first) << i;
        EXPECT_EQ(found.deviceName.c_str(), pairs[i].second) << i;
    }
    EXPECT_EQ(records.count(tDeviceKeyView("acme", "X-1")), 6u);
    EXPECT_EQ(records.count(tDeviceKeyView(longest.c_str(), utf8.c_str())), 2u);
}

// A directory's memory: a record takes a small block's share, its names the
// room of their text, once for a run of records of one pair filed one after
// another. Room made beforehand for a chassis of one pair is all it needs.
TEST_F(DirectoryRecords, aRecordTakesAtMostAFewHundredBytes) {
    constexpr std::size_t kRecords = 1000;
    tDeviceRecords records;
    tStatus status;
    records.reserve(kRecords, status);
    const unsigned blocks = nSimulation::callCount(nSimulation::tOperation::allocatePrivate);
    for (std::size_t i = 0; i < kRecords; ++i) {
        records.file(makeRecord("ACME", "X-1", std::to_string(i)), status);
    }
    ASSERT_TRUE(status.isSuccess());
    EXPECT_EQ(nSimulation::callCount(nSimulation::tOperation::allocatePrivate), blocks);
    EXPECT_LE(nSimulation::livePrivateBytes(), kRecords * 300);

    // Pairs of the longest names, each of other bytes: their texts, and at
    // most as much room again from growing.
    const std::size_t before = nSimulation::livePrivateBytes();
    tDeviceRecords distinct;
    for (std::size_t i = 0; i < 100; ++i) {
        const std::string name = std::to_string(i + 100) + std::string(252, 'n');
        distinct.file(makeRecord(name, name, name), status);
    }
    ASSERT_TRUE(status.isSuccess());
    const std::size_t grown = nSimulation::livePrivateBytes() - before;
    const std::size_t texts = 100 * 2 * 256; // each name and its NUL
    EXPECT_GE(grown, texts);
    EXPECT_LE(grown, 2 * texts + 100 * 300);
}

// Names that find no room fail as any other filing without memory: the
// record is not filed, those before it stay.
TEST_F(DirectoryRecords, namesWithoutRoomFileNothing) {
    tDeviceRecords records;
    tStatus status;
    records.reserve(3, status);
    records.file(makeRecord("ACME", "X-1", "first"), status);
    const std::string longName(200, 'L');
    {
        const nAllocation::tFailAllocations failing;
        records.file(makeRecord("ACME", "X-1", "same names"), status);
        EXPECT_TRUE(status.isSuccess());
        records.file(makeRecord(longName, "X-1", "long names"), status);
    }
    EXPECT_EQ(status.getCode(), kStatusMemoryFull);
    EXPECT_STREQ(status.getFileName(), "protons/status/stlStatus.cpp");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records.count(tDeviceKeyView(longName.c_str(), "X-1")), 0u);
    tDeviceInfo found;
    EXPECT_FALSE(records.findByName("long names", found));
    ASSERT_TRUE(records.findByName("same names", found));
    EXPECT_STREQ(found.mfgName.c_str(), "ACME");
}
