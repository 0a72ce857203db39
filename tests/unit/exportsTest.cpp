// SPDX-License-Identifier: MIT
// The exports on the simulated machine. Misuse by the host (every null
// pointer, bad indices and properties, short and long status records) is the
// table of tests/host/misuseTable.c, run here by hostMisuseTest.cpp.
#include "qvdorvaxu.h"

#include "quarks/tStatus.h"
#include "source/libraryLifetime.h"
#include "tests/host/propertyAnswers.h"
#include "tests/unit/allocationFailure.h"
#include "tests/unit/deviceRecords.h"
#include "tests/unit/simulatedTest.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using nQVDORVAX_1_3::getDeviceList;
using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;

namespace {

// Output buffers pre-filled with a marker, to prove what was not written.
struct tNameBuffers {
    // Fits the longest name used here: four groups of four digits, each followed by a space, make
    // 20, then "#" and 16 digits make 37, and the NUL makes 38.
    char name[38];
    char resourceName[25];
    tNameBuffers() {
        std::memset(name, '#', sizeof name);
        std::memset(resourceName, '#', sizeof resourceName);
    }
    // A single changed byte in either buffer counts as written, even a lone NUL at the start,
    // which a string comparison could take for an empty result.
    bool untouched() const {
        for (const char c : name) {
            if (c != '#') {
                return false;
            }
        }
        for (const char c : resourceName) {
            if (c != '#') {
                return false;
            }
        }
        return true;
    }
};

// A host's status block: `declared` bytes of record in a larger block whose
// remainder carries a marker.
struct tHostBlock {
    // Larger than any size the tests declare, so a write past the declared record lands in the
    // marker and is seen.
    unsigned char bytes[256];
    // The size goes to offset 0 and the code to offset 4, after the fill, so the marker starts at
    // byte 8. The code is stored even when the declared size is too small to cover it.
    explicit tHostBlock(std::uint32_t declared, std::int32_t code = 0) {
        std::memset(bytes, 0xAA, sizeof bytes);
        std::memcpy(bytes, &declared, 4);
        std::memcpy(bytes + 4, &code, 4);
    }
    nQVBRIXS100_tStatus* record() { return reinterpret_cast<nQVBRIXS100_tStatus*>(bytes); }
    std::int32_t code() const {
        std::int32_t value;
        std::memcpy(&value, bytes + 4, 4);
        return value;
    }
    // Bytes at and after `from` still hold the marker.
    bool markedFrom(std::size_t from) const {
        for (std::size_t i = from; i < sizeof bytes; ++i) {
            if (bytes[i] != 0xAA) {
                return false;
            }
        }
        return true;
    }
};

// Runs the exports inside an attached library: SetUp attaches, TearDown detaches and checks that
// no mutex is left open or held. Tests fill the directory through publish, not by scanning
// devices.
class Exports : public tSimulatedTest {
protected:
    void SetUp() override {
        tSimulatedTest::SetUp();
        // A failed attach ends the set-up, and the test body is then skipped; TearDown still runs
        // its detach.
        ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    }
    void TearDown() override {
        EXPECT_TRUE(handleLoaderCall(kProcessDetach));
        EXPECT_EQ(nSimulation::openMutexCount(), 0);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
    }

    // Replaces the whole directory and does not add to it, so a test may call it again to restore
    // a known state.
    static void publish(std::initializer_list<tDeviceInfo> records) {
        publishRecords(getDeviceList(), records);
    }

    // makeRecord derives a resource name with device and function 0, so it is overwritten to match
    // the 13 and 2 set below. The attribute values differ from each other and from the bus, 18, so
    // a mixed-up property shows.
    static tDeviceInfo workedExample() {
        tDeviceInfo record = makeRecord("ACME", "X-1", "1234 ab f00 ffff #12a3b4c", 18);
        record.resourceName.assign("PXI0::18-13.2::INSTR");
        record.identity.device = 13;
        record.identity.function = 2;
        record.identity.attribute102 = 33;
        record.identity.attribute0 = 7;
        record.identity.attribute101 = 3;
        return record;
    }

    static unsigned countNoCache(const char* mfgName, const char* deviceName) {
        tStatus status;
        // Not a plausible count, so a call that writes nothing cannot pass for one that found no
        // records.
        unsigned count = 12345;
        qvPeripheralModule_GetCount_NoCache(mfgName, deviceName, &count, status);
        EXPECT_TRUE(status.isSuccess());
        return count;
    }
};

} // namespace

TEST_F(Exports, emptyDirectoryBeforeAnyRefresh) {
    EXPECT_EQ(countNoCache("ACME", "X-1"), 0u);
    tNameBuffers buffers;
    EXPECT_EQ(PXISA_PeripheralModule_GetName("ACME", "X-1", 1, buffers.name, buffers.resourceName),
              kStatusResourceNotFound);
    EXPECT_TRUE(buffers.untouched());
    unsigned value = 99;
    EXPECT_EQ(
        PXISA_PeripheralModule_GetInformation("1 2 3 4 #5", "", QVDORVAXU_PROPERTY_BUS, &value),
        kStatusResourceNotFound);
    EXPECT_EQ(value, 99u);
}

TEST_F(Exports, namesAreFoundWithoutRegardToCase) {
    publish({workedExample()});
    EXPECT_EQ(countNoCache("acme", "x-1"), 1u);
    tNameBuffers buffers;
    ASSERT_EQ(PXISA_PeripheralModule_GetName("acme", "x-1", 1, buffers.name, buffers.resourceName),
              kStatusSuccess);
    EXPECT_STREQ(buffers.name, "1234 ab f00 ffff #12a3b4c");
    EXPECT_STREQ(buffers.resourceName, "PXI0::18-13.2::INSTR");
    // Exactly the text and its NUL: the rest of each buffer is not written.
    EXPECT_EQ(buffers.name[26], '#');
    // The resource name has 20 characters, so its NUL is at index 20 and index 21 is the first
    // byte left alone; the name above has 25, which gives 26.
    EXPECT_EQ(buffers.resourceName[21], '#');
}

TEST_F(Exports, getNameByIndex) {
    publish({makeRecord("ACME", "X-1", "first", 1), makeRecord("Other", "X-1", "elsewhere", 5),
             makeRecord("acme", "X-1", "second", 2)});
    // "ACME" and "acme" are one key, so first and second count together, in the order filed;
    // "Other" lies between them but is not counted.
    ASSERT_EQ(countNoCache("ACME", "X-1"), 2u);
    struct tCase {
        int index;
        int code;
        const char* name;
    };
    // Indices start at 1, so with two matches 3 is the first one past the end.
    const tCase cases[] = {{1, kStatusSuccess, "first"},
                           {2, kStatusSuccess, "second"},
                           {3, kStatusResourceNotFound, nullptr}};
    for (const tCase& c : cases) {
        tNameBuffers buffers;
        EXPECT_EQ(PXISA_PeripheralModule_GetName("ACME", "X-1", c.index, buffers.name,
                                                 buffers.resourceName),
                  c.code)
            << c.index;
        if (c.name != nullptr) {
            EXPECT_STREQ(buffers.name, c.name);
        } else {
            EXPECT_TRUE(buffers.untouched()) << c.index;
        }
    }
}

// Every property of the header's list answers its byte of the identity
// record (the worked example's: 7, 18, 3 and 33); every other number, at the
// edges of each property and far from them, is refused.
TEST_F(Exports, getInformationAnswersEveryPropertyOfTheList) {
    const tDeviceInfo record = workedExample();
    publish({record});
    unsigned char identity[sizeof record.identity];
    std::memcpy(identity, &record.identity, sizeof identity);
    const char* name = "1234 ab f00 ffff #12a3b4c";
    for (const nPropertyAnswers::tProperty& entry : nPropertyAnswers::kProperties) {
        unsigned value = 0xDEAD;
        EXPECT_EQ(PXISA_PeripheralModule_GetInformation(name, "", entry.property, &value),
                  kStatusSuccess)
            << entry.name;
        EXPECT_EQ(value, nPropertyAnswers::answerOf(identity, entry.property)) << entry.name;
    }
    const std::pair<unsigned, unsigned> workedExampleAnswers[] = {
        {QVDORVAXU_PROPERTY_ATTRIBUTE0, 7},
        {QVDORVAXU_PROPERTY_BUS, 18},
        {QVDORVAXU_PROPERTY_ATTRIBUTE101, 3},
        {QVDORVAXU_PROPERTY_ATTRIBUTE102, 33}};
    for (const auto& answer : workedExampleAnswers) {
        EXPECT_EQ(nPropertyAnswers::answerOf(identity, answer.first), answer.second);
    }
    std::vector<unsigned> others = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (unsigned property = 0; property < 1024; ++property) {
        others.push_back(property);
    }
    for (const unsigned property : others) {
        if (!nPropertyAnswers::isProperty(property)) {
            unsigned value = 0xDEAD;
            EXPECT_EQ(PXISA_PeripheralModule_GetInformation(name, "", property, &value),
                      kStatusInvalidParameter)
                << property;
            EXPECT_EQ(value, 0xDEADu) << property;
        }
    }
    unsigned value = 0xDEAD;
    EXPECT_EQ(PXISA_PeripheralModule_GetInformation("1234 AB F00 FFFF #12A3B4C", "",
                                                    QVDORVAXU_PROPERTY_ATTRIBUTE0, &value),
              kStatusResourceNotFound);
    EXPECT_EQ(value, 0xDEADu);
}

TEST_F(Exports, hostStatusHoldingAnErrorIsLeftAlone) {
    publish({workedExample()});
    tHostBlock host(164, -52009);
    unsigned count = 5;
    qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, host.record());
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(host.code(), -52009);
    // The record declares 164 bytes, yet nothing from byte 8 on is written, neither inside the
    // record nor behind it.
    EXPECT_TRUE(host.markedFrom(8));
    EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex), 1u); // only the publish
}

// A record that declares less than the 8 bytes of its size and code is
// refused: no set is opened, no lock taken, the directory and the record
// stay as they were. From 8 bytes on the call does its work.
TEST_F(Exports, aRecordTooShortForItsCodeStartsNoScan) {
    struct tCase {
        std::uint32_t declared;
        bool works;
    };
    // 7 and 8 enclose the limit: 8 bytes just hold the size and the code.
    const tCase cases[] = {{0, false}, {4, false}, {7, false}, {8, true}, {164, true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.declared);
        publish({workedExample()});
        // The simulation's counts run on through the loop, so each pass compares differences. They
        // are taken after publish, which waits for the mutex itself.
        const unsigned setsBefore = nSimulation::callCount(tOperation::openInterfaceDeviceSet);
        const unsigned waitsBefore = nSimulation::callCount(tOperation::waitForMutex);
        tHostBlock host(c.declared);
        qvPeripheralModule_UpdateCache(host.record());
        EXPECT_EQ(nSimulation::callCount(tOperation::openInterfaceDeviceSet) - setsBefore,
                  c.works ? 1u : 0u);
        EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex) - waitsBefore,
                  c.works ? 1u : 0u);
        // No module is present: a scan publishes an empty directory.
        EXPECT_EQ(countNoCache("ACME", "X-1"), c.works ? 0u : 1u);
        // The refusal is not reported through the code: it stays at success for the short records
        // too.
        EXPECT_EQ(host.code(), kStatusSuccess);
        EXPECT_TRUE(host.markedFrom(8));

        // A refresh that worked has emptied the directory, so the record is published again before
        // the count is tried.
        publish({workedExample()});
        tHostBlock counting(c.declared);
        unsigned count = 5;
        // Taken anew, because countNoCache and the second publish have waited for the mutex since
        // the first reading.
        const unsigned countWaitsBefore = nSimulation::callCount(tOperation::waitForMutex);
        qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, counting.record());
        // 5 is the starting value, so it shows that a refused call did not write the count.
        EXPECT_EQ(count, c.works ? 1u : 5u);
        EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex) - countWaitsBefore,
                  c.works ? 1u : 0u);
    }
}

// The lookups copy records that hold their texts in place: they need no
// memory and answer as ever when none can be had.
TEST_F(Exports, lookupsNeedNoMemory) {
    const tDeviceInfo record =
        makeRecord("ACME", "X-1", "ffff ffff ffff ffff #ffffffffffffffff", 7);
    publish({record});
    tNameBuffers buffers;
    unsigned value = 0;
    unsigned count = 0;
    tStatus status;
    const long failedBefore = nAllocation::failedCount();
    {
        nAllocation::tFailAllocations failing;
        EXPECT_EQ(
            PXISA_PeripheralModule_GetName("ACME", "X-1", 1, buffers.name, buffers.resourceName),
            kStatusSuccess);
        EXPECT_EQ(PXISA_PeripheralModule_GetInformation(record.descriptiveName.c_str(), "",
                                                        QVDORVAXU_PROPERTY_BUS, &value),
                  kStatusSuccess);
        qvPeripheralModule_GetCount_NoCache("acme", "x-1", &count, status);
    }
    EXPECT_EQ(nAllocation::failedCount(), failedBefore);
    EXPECT_STREQ(buffers.name, "ffff ffff ffff ffff #ffffffffffffffff");
    EXPECT_STREQ(buffers.resourceName, "PXI0::7-0.0::INSTR");
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(nSimulation::heldMutexCount(), 0);
}

TEST(LibraryLifetime, attachFailsWhenTheCacheMutexCannotBeCreated) {
    // These tests do without the fixture, so each one clears the simulation itself before
    // attaching.
    nSimulation::reset();
    // The first mutex creation fails with OS status 8, the number expected in the message below.
    nSimulation::injectFailure(tOperation::createMutex, 1, 8);
    EXPECT_FALSE(handleLoaderCall(kProcessAttach));
    EXPECT_EQ(nSimulation::takeDebugOutput(),
              "CreateMutex failed in nQVBRIXS100_constructMutex with OS status 8\n");
    // The loader follows a failed attach with a detach, which frees all.
    EXPECT_TRUE(handleLoaderCall(kProcessDetach));
    EXPECT_EQ(nSimulation::openMutexCount(), 0);
}

// The directory lives in the library's own storage: attaching needs the
// cache mutex and no memory.
TEST(LibraryLifetime, attachNeedsNoMemory) {
    nSimulation::reset();
    bool attached = false;
    {
        nAllocation::tFailAllocations failing;
        // The result is kept and checked after the block, so that reporting a failure can allocate
        // again.
        attached = handleLoaderCall(kProcessAttach);
    }
    EXPECT_TRUE(attached);
    EXPECT_EQ(nSimulation::openMutexCount(), 1);
    EXPECT_TRUE(handleLoaderCall(kProcessDetach));
    EXPECT_EQ(nSimulation::openMutexCount(), 0);
}

TEST(LibraryLifetime, threadCallsAndUnknownReasonsSucceedAndChangeNothing) {
    nSimulation::reset();
    ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    // Reasons other than attach and detach must return true without touching the library's state.
    for (const std::uint32_t reason : {2u, 3u, 4u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(handleLoaderCall(reason));
    }
    // The cache mutex is the only one.
    EXPECT_EQ(nSimulation::openMutexCount(), 1);
    // The open count alone could hide a mutex closed and created anew; one creation in total rules
    // that out.
    EXPECT_EQ(nSimulation::callCount(tOperation::createMutex), 1u);
    EXPECT_TRUE(handleLoaderCall(kProcessDetach));
    EXPECT_EQ(nSimulation::openMutexCount(), 0);
}

TEST(StatusRecordHeap, allocationFailureYieldsNone) {
    nQVBRIXS100_tStatus* record = nullptr;
    {
        nAllocation::tFailAllocations failing;
        record = nQVBRIXS100_allocateStatus();
    }
    // The failure comes back as a null pointer and not as an exception, so a caller has to test
    // the result before using it.
    EXPECT_EQ(record, nullptr);
}
