// SPDX-License-Identifier: MIT
#include "quarks/exceptionGlobals.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/simulatedTest.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::releaseAllExceptionGlobals;
using nQVDORVAX_1_3::nQVBRIX000::releaseThreadExceptionGlobals;
using nQVDORVAX_1_3::nQVBRIX000::tExceptionGlobals;
using nQVDORVAX_1_3::nQVBRIX000::threadExceptionGlobals;
using nSimulation::tOperation;

namespace {

class ExceptionGlobals : public tSimulatedTest {
protected:
    void TearDown() override {
        releaseAllExceptionGlobals();
        EXPECT_EQ(nSimulation::liveThreadSlotCount(), 0);
        EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
        EXPECT_EQ(nSimulation::releaseFaultCount(), 0);
    }

    // Starts `count` threads that each take their record and hold it until
    // all have theirs; returns the records.
    static std::vector<tExceptionGlobals*> heldTogether(int count) {
        std::vector<tExceptionGlobals*> records(static_cast<std::size_t>(count));
        std::mutex lock;
        std::condition_variable allTaken;
        int taken = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                tExceptionGlobals* record = threadExceptionGlobals();
                record->uncaughtExceptions = static_cast<unsigned>(i + 1);
                std::unique_lock<std::mutex> hold(lock);
                records[static_cast<std::size_t>(i)] = record;
                ++taken;
                allTaken.notify_all();
                allTaken.wait(hold, [&] { return taken == count; });
                // Nobody else wrote into this thread's record meanwhile.
                EXPECT_EQ(record->uncaughtExceptions, static_cast<unsigned>(i + 1));
                hold.unlock();
                releaseThreadExceptionGlobals();
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        return records;
    }
};

} // namespace

TEST_F(ExceptionGlobals, aThreadKeepsItsRecordFromZeroUntilItGivesItBack) {
    tExceptionGlobals* record = threadExceptionGlobals();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->caughtExceptions, nullptr);
    EXPECT_EQ(record->uncaughtExceptions, 0u);
    record->uncaughtExceptions = 2;
    EXPECT_EQ(threadExceptionGlobals(), record);
    EXPECT_EQ(nSimulation::liveThreadSlotCount(), 1);

    // Given back, it is taken again zero-filled: by this thread or another.
    releaseThreadExceptionGlobals();
    tExceptionGlobals* other = nullptr;
    std::thread([&] {
        other = threadExceptionGlobals();
        EXPECT_EQ(other->uncaughtExceptions, 0u);
        releaseThreadExceptionGlobals();
    }).join();
    EXPECT_EQ(other, record);
    EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
}

// Threads at once hold records of their own: the pool's first, then ones
// from the heap, which the release of every record frees.
TEST_F(ExceptionGlobals, threadsAtOnceHoldRecordsOfTheirOwn) {
    const std::vector<tExceptionGlobals*> records = heldTogether(7);
    EXPECT_EQ(std::set<tExceptionGlobals*>(records.begin(), records.end()).size(), 7u);
    EXPECT_EQ(nSimulation::liveHeapBlockCount(), 3);
    // Given back, the heap records are taken again: nothing more allocated.
    heldTogether(7);
    EXPECT_EQ(nSimulation::liveHeapBlockCount(), 3);
}

// Without a slot, or without memory for a record, the threads concerned
// share the last-resort record: never none.
TEST_F(ExceptionGlobals, withoutSlotOrMemoryThreadsShareTheLastResort) {
    nSimulation::injectFailure(tOperation::allocateThreadSlot, 1, 0);
    tExceptionGlobals* withoutSlot = threadExceptionGlobals();
    ASSERT_NE(withoutSlot, nullptr);
    EXPECT_EQ(nSimulation::liveThreadSlotCount(), 0);
    releaseThreadExceptionGlobals(); // without a slot: nothing to give back

    // The slot comes with a later call; four threads take the pool, the
    // fifth finds no memory.
    nSimulation::injectFailure(tOperation::allocateHeap, 1, 8);
    const std::vector<tExceptionGlobals*> records = heldTogether(5);
    const std::set<tExceptionGlobals*> distinct(records.begin(), records.end());
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(distinct.count(withoutSlot), 1u);
    EXPECT_EQ(nSimulation::liveThreadSlotCount(), 1);
    EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
}
