// SPDX-License-Identifier: MIT
#include "source/tDeviceList.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/deviceRecords.h"
#include "tests/unit/simulatedTest.h"

#include <climits>
#include <functional>
#include <string>
#include <utility>

using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::tDeviceKeyView;
using nQVDORVAX_1_3::tDeviceList;
using nQVDORVAX_1_3::tDeviceRecords;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;

namespace {

// Checks the device list through its public calls: records are filed into a record set, published
// under a scan number, then looked up by key and index or by descriptive name. Results come back
// by value and errors through a status passed in, so a test reads both after a call. Helpers here
// build record sets and count a group; the simulated platform supplies the wait failures and the
// tallies of waits, held mutexes and live blocks that show whether the list locked and cleaned up.
class DeviceList : public tSimulatedTest {
protected:
    // Must stay declared before the list: members are initialised in declaration order, and the
    // list's initialiser uses this status.
    tStatus setup;
    tDeviceList list{setup};

    // Files one group of three in mixed letter case, interleaved with two groups of one. The bus
    // numbers 1, 2 and 4 and the descriptive names tell the three apart, so a test can see which
    // record answered.
    void publishAll() {
        publishRecords(list, {makeRecord("ACME", "X-1", "1 0 0 0 #1", 1),
                              makeRecord("Other", "Y-2", "1 0 0 0 #9", 9),
                              makeRecord("acme", "x-1", "2 0 0 0 #2", 2),
                              makeRecord("ACME", "X-2", "3 0 0 0 #3", 3),
                              makeRecord("Acme", "X-1", "4 0 0 0 #4", 4)});
    }

    std::uint32_t count(const char* mfgName, const char* deviceName) {
        tStatus status;
        const std::uint32_t found = list.getCount(tDeviceKeyView(mfgName, deviceName), status);
        EXPECT_TRUE(status.isSuccess());
        return found;
    }

    // The records of one scan, filed in this order.
    static tDeviceRecords built(std::initializer_list<tDeviceInfo> records) {
        // One status serves the whole loop. Filing does nothing once the status holds an error, so
        // a single check after the loop also catches a failure on an earlier record.
        tStatus status;
        tDeviceRecords filed;
        for (const tDeviceInfo& record : records) {
            filed.file(record, status);
        }
        EXPECT_TRUE(status.isSuccess());
        return filed;
    }

    // The descriptive name of the first record of ACME / X-1.
    static std::string firstOfPair(const tDeviceRecords& records) {
        tDeviceInfo found;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // Callers therefore assert the size first.
        EXPECT_TRUE(records.find(tDeviceKeyView("ACME", "X-1"), 1, found));
        return found.descriptiveName.c_str();
    }
};

} // namespace

TEST_F(DeviceList, countsGroupsWithoutRegardToCase) {
    publishAll();
    EXPECT_EQ(count("acme", "x-1"), 3u);
    EXPECT_EQ(count("ACME", "X-1"), 3u);
    EXPECT_EQ(count("AcMe", "x-2"), 1u);
    EXPECT_EQ(count("other", "y-2"), 1u);
    // Both names are on file, but in different groups: the key matches as a pair, not name by
    // name.
    EXPECT_EQ(count("ACME", "Y-2"), 0u);
    EXPECT_EQ(count("", ""), 0u);
    // A mere prefix of a manufacturer name finds nothing.
    EXPECT_EQ(count("ACM", "X-1"), 0u);
}

TEST_F(DeviceList, groupKeepsTheOrderOfFiling) {
    publishAll();
    // Buses 1, 2 and 4 in filing order; the records of other groups filed between them take up no
    // index.
    const char* expected[] = {"1 0 0 0 #1", "2 0 0 0 #2", "4 0 0 0 #4"};
    for (std::int32_t index = 1; index <= 3; ++index) {
        tStatus status;
        const tDeviceInfo found = list.getDeviceInfo(tDeviceKeyView("acme", "X-1"), index, status);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_STREQ(found.descriptiveName.c_str(), expected[index - 1]) << index;
    }
}

TEST_F(DeviceList, indexOutsideTheGroup) {
    publishAll();
    struct tCase {
        std::int32_t index;
        std::int32_t code;
    };
    // The group has three records, so valid indexes are 1 to 3. Only 0 is an invalid parameter;
    // negative indexes count as not found, just like 4. The two extremes guard the index
    // arithmetic against wrapping into the valid range.
    const tCase cases[] = {{0, kStatusInvalidParameter},
                           {4, kStatusResourceNotFound},
                           {-1, kStatusResourceNotFound},
                           {INT_MIN, kStatusResourceNotFound},
                           {INT_MAX, kStatusResourceNotFound}};
    for (const tCase& c : cases) {
        tStatus status;
        const tDeviceInfo found =
            list.getDeviceInfo(tDeviceKeyView("ACME", "X-1"), c.index, status);
        EXPECT_EQ(status.getCode(), c.code) << c.index;
        EXPECT_STREQ(status.getFileName(), "source/tDeviceList.cpp");
        // On failure the returned record is an empty one, not a neighbour from the group.
        EXPECT_TRUE(found.descriptiveName.empty());
        EXPECT_TRUE(found.mfgName.empty());
    }
    tStatus status;
    list.getDeviceInfo(tDeviceKeyView("nobody", "X-1"), 1, status);
    EXPECT_EQ(status.getCode(), kStatusResourceNotFound);
}

TEST_F(DeviceList, indexZeroIsCheckedBeforeTheStatusButKeepsAnEarlierError) {
    tStatus warned;
    // A positive code is a warning, which the index error may replace. Nothing is published here,
    // so getting the invalid parameter code instead of not found shows that index 0 is refused
    // before the group is looked up.
    warned.setCode(52011, "qvdorvaxu", "x.cpp", 1);
    list.getDeviceInfo(tDeviceKeyView("a", "b"), 0, warned);
    EXPECT_EQ(warned.getCode(), kStatusInvalidParameter);

    tStatus failed;
    // A negative code is an error, and the first error stays.
    failed.setCode(-52003, "qvdorvaxu", "x.cpp", 1);
    list.getDeviceInfo(tDeviceKeyView("a", "b"), 0, failed);
    EXPECT_EQ(failed.getCode(), -52003);
}

TEST_F(DeviceList, byNameIsExactAndFirstInKeyOrder) {
    // "1 0 0 0 #9" twice: in Other / Y-2, and in the earlier group AAA / Z,
    // filed later.
    publishRecords(list, {makeRecord("ACME", "X-1", "1 0 0 0 #1", 1),
                          makeRecord("Other", "Y-2", "1 0 0 0 #9", 9),
                          makeRecord("Acme", "X-1", "4 0 0 0 #4", 4),
                          makeRecord("AAA", "Z", "1 0 0 0 #9", 77)});
    tStatus status;
    const tDeviceInfo found = list.getDeviceInfoByName("1 0 0 0 #9", status);
    EXPECT_TRUE(status.isSuccess());
    // Both candidates share the descriptive name, so the bus tells them apart: 77 is from AAA / Z,
    // which sorts before Other / Y-2 although it was filed last.
    EXPECT_EQ(found.identity.bus, 77);

    // A prefix, a longer name, an empty name and a trailing space: near misses that a partial or
    // trimmed comparison would accept.
    const char* missing[] = {"1 0 0 0 #", "1 0 0 0 #99", "", "4 0 0 0 #4 "};
    for (const char* name : missing) {
        // A fresh status per name, since an error left from the previous miss would make the next
        // lookup do nothing.
        tStatus miss;
        EXPECT_TRUE(list.getDeviceInfoByName(name, miss).descriptiveName.empty());
        EXPECT_EQ(miss.getCode(), kStatusResourceNotFound) << name;
    }
}

// Two groups of one manufacturer, told apart by the device name only: the
// group first in key order answers, though it was filed later.
TEST_F(DeviceList, byNameTakesTheFirstGroupOfOneManufacturer) {
    publishRecords(list, {makeRecord("ACME", "X-2", "5 0 0 0 #5", 2),
                          makeRecord("ACME", "X-1", "5 0 0 0 #5", 1)});
    tStatus status;
    EXPECT_EQ(list.getDeviceInfoByName("5 0 0 0 #5", status).identity.bus, 1);
    EXPECT_TRUE(status.isSuccess());
}

TEST_F(DeviceList, byNameIsCaseSensitive) {
    publishRecords(list, {makeRecord("ACME", "X-1", "1234 ab f00 ffff #12a3b4c")});
    tStatus status;
    // Only the manufacturer and device names fold case; the descriptive name must match byte for
    // byte.
    list.getDeviceInfoByName("1234 AB F00 FFFF #12A3B4C", status);
    EXPECT_EQ(status.getCode(), kStatusResourceNotFound);
}

// A later scan replaces the records whole and gets back those it replaced;
// an older scan that comes after it publishes nothing and gets its own back.
TEST_F(DeviceList, publishingHandsBackWhatItDidNotKeep) {
    // Both scans begin before either publishes, so the numbers fix their age whatever the order of
    // publishing.
    const std::uint64_t older = list.beginScan();
    const std::uint64_t newer = list.beginScan();
    tStatus status;
    // The older scan is accepted here because nothing newer has been published yet. It replaces an
    // empty list, so nothing comes back.
    tDeviceRecords first = list.publish(built({makeRecord("ACME", "X-1", "first")}), older, status);
    EXPECT_EQ(first.size(), 0u);
    const tDeviceRecords replaced = list.publish(
        built({makeRecord("ACME", "X-1", "second"), makeRecord("ACME", "X-1", "third")}), newer,
        status);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(firstOfPair(replaced), "first");
    const tDeviceRecords refused =
        list.publish(built({makeRecord("ACME", "X-1", "late")}), older, status);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(firstOfPair(refused), "late");
    // Being refused as outdated is not an error: the records come back, but the status stays a
    // success.
    EXPECT_TRUE(status.isSuccess());
    // The two records of the newer scan remain, untouched by the late one.
    EXPECT_EQ(count("ACME", "X-1"), 2u);
}

// A scan that failed still publishes what it filed; a wait that fails
// publishes nothing, hands the records back and adds its error.
TEST_F(DeviceList, publishingDespiteTheScansErrorButNotWithoutTheMutex) {
    tStatus scanFailed;
    scanFailed.setCode(kStatusHardwareFault, "qvdorvaxu", "scan.cpp", 5);
    // Unlike the lookups, publishing goes ahead on a status that already holds an error, and
    // leaves that error in place.
    list.publish(built({makeRecord("ACME", "X-1", "kept")}), list.beginScan(), scanFailed);
    EXPECT_EQ(scanFailed.getCode(), kStatusHardwareFault);
    EXPECT_EQ(count("ACME", "X-1"), 1u);

    // Makes the next wait fail, which is the one inside the publish below.
    nSimulation::injectFailure(tOperation::waitForMutex, 1,
                               static_cast<std::uint32_t>(nPlatform::tWaitResult::failed));
    tStatus status;
    const tDeviceRecords back =
        list.publish(built({makeRecord("ACME", "X-1", "a"), makeRecord("ACME", "X-1", "b")}),
                     list.beginScan(), status);
    EXPECT_EQ(status.getCode(), kStatusWaitFailed);
    EXPECT_EQ(back.size(), 2u);
    // Still the one record "kept"; had the two new ones been taken, this would be 2. It also shows
    // that the mutex can be taken again.
    EXPECT_EQ(count("ACME", "X-1"), 1u);
    EXPECT_EQ(nSimulation::heldMutexCount(), 0);
}

TEST_F(DeviceList, everyLookupHoldsTheMutexAndDoesNothingOnAnError) {
    publishAll();
    // The lookups share one signature here so that both loops put them through the same checks.
    // Their keys and name exist in the published records, so a failure can only come from the
    // status or the wait.
    const std::function<void(tStatus&)> operations[] = {
        [&](tStatus& s) { list.getCount(tDeviceKeyView("ACME", "X-1"), s); },
        [&](tStatus& s) { list.getDeviceInfo(tDeviceKeyView("ACME", "X-1"), 1, s); },
        [&](tStatus& s) { list.getDeviceInfoByName("1 0 0 0 #1", s); },
    };
    for (const auto& operation : operations) {
        // A fatal status on entry: no wait.
        const unsigned waitsBefore = nSimulation::callCount(tOperation::waitForMutex);
        tStatus failed;
        failed.setCode(-52010, "qvdorvaxu", "x.cpp", 3);
        operation(failed);
        EXPECT_EQ(failed.getCode(), -52010);
        // The line number is checked too, as the original place of the error must survive along
        // with its code.
        EXPECT_EQ(failed.getLineNumber(), 3u);
        EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex), waitsBefore);

        // A wait that fails: the records are not read.
        nSimulation::injectFailure(tOperation::waitForMutex, 1,
                                   static_cast<std::uint32_t>(nPlatform::tWaitResult::failed));
        tStatus status;
        operation(status);
        EXPECT_EQ(status.getCode(), kStatusWaitFailed);
        // One more than before: the failed wait is counted, while the call with the fatal status
        // added none.
        EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex), waitsBefore + 1);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
    }
    // And with a working wait, each lookup waits once and releases.
    for (const auto& operation : operations) {
        const unsigned waitsBefore = nSimulation::callCount(tOperation::waitForMutex);
        tStatus status;
        operation(status);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex), waitsBefore + 1);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
    }
}

TEST_F(DeviceList, destructionClosesTheMutexAndFreesTheRecords) {
    // The fixture's own list already holds a mutex, so the test compares with this baseline
    // instead of zero.
    const int before = nSimulation::openMutexCount();
    {
        tStatus status;
        tDeviceList own(status);
        publishRecords(own, {makeRecord("A", "B", "C")});
        EXPECT_EQ(nSimulation::openMutexCount(), before + 1);
        EXPECT_GT(nSimulation::livePrivateBlockCount(), 0);
    }
    EXPECT_EQ(nSimulation::openMutexCount(), before);
    // Zero is exact here because the fixture's list has published nothing, so the only records
    // were those of the inner list.
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0);
}

TEST(DeviceInfo, isAValue) {
    tDeviceInfo original = makeRecord("ACME", "X-1", "1 2 3 4 #5", 18);
    tDeviceInfo copy = original;
    // Changes the copy's texts and bus; if the copy shared storage with the original, the checks
    // below would see it.
    copy.setNamePair("Other", "Z");
    copy.descriptiveName.assign("changed");
    copy.resourceName.assign("");
    copy.identity.bus = 1;
    EXPECT_STREQ(original.mfgName.c_str(), "ACME");
    EXPECT_STREQ(original.deviceName.c_str(), "X-1");
    EXPECT_STREQ(original.descriptiveName.c_str(), "1 2 3 4 #5");
    EXPECT_STREQ(original.resourceName.c_str(), "PXI0::18-0.0::INSTR");
    EXPECT_EQ(original.identity.bus, 18);

    const tDeviceInfo empty;
    // Reading the identity as raw bytes shows that it is zero throughout, without naming its
    // fields.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&empty.identity);
    for (std::size_t i = 0; i < sizeof empty.identity; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_TRUE(empty.mfgName.empty() && empty.deviceName.empty() &&
                empty.descriptiveName.empty() && empty.resourceName.empty());
    // An empty text still yields a NUL-ended string, never a null pointer, which this comparison
    // would reject.
    EXPECT_STREQ(empty.mfgName.c_str(), "");
}
