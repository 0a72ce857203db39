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
            for (std::int64_t index = 1; records.find(key, index) != nullptr; ++index) {
                found.push_back(records.find(key, index)->descriptiveName.c_str());
            }
            EXPECT_EQ(found, expected) << mfgName << " / " << deviceName;
            EXPECT_EQ(records.count(key), expected.size());
            EXPECT_EQ(records.find(key, 0), nullptr);
            EXPECT_EQ(records.find(key, -1), nullptr);
        }
    }
    // By name: the first in key order of the records with that name.
    records.file(makeRecord("ZZZ", "late", sorted[5].name), status);
    records.file(makeRecord("", "", sorted[7].name, 99), status);
    EXPECT_EQ(records.findByName(sorted[5].name.c_str())->mfgName.c_str(), sorted[5].mfgName);
    EXPECT_EQ(records.findByName(sorted[7].name.c_str())->identity.bus, 99);
    EXPECT_EQ(records.findByName("none"), nullptr);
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

    for (long spared : {0L, 1L}) {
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
