// SPDX-License-Identifier: MIT
// A refresh builds its records aside and publishes them whole: readers see
// only complete refreshes, refreshes on two threads run at once, and the
// directory ends with the refresh that began last. The simulated drivers
// hold requests at gates, so each test decides where every refresh stands.
#include "qvdorvaxu.h"

#include "tests/unit/attachedLibrary.h"

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

// The descriptive names of ACME / X-1, in directory order.
std::vector<std::string> directory() {
    return namesOf("ACME", "X-1");
}

std::vector<std::string> modules(std::initializer_list<int> numbers) {
    std::vector<std::string> names;
    for (const int number : numbers) {
        names.push_back(moduleName(number));
    }
    return names;
}

// A module of ACME / X-1 at index whose identity request waits at the gate.
void addHeldModule(int index, std::uint8_t number, unsigned gate) {
    addAnsweringModule(index, "ACME", "X-1", number);
    nSimulation::setAnswer(modulePath(index), 0x226000,
                           nSimulation::answerAtGate(identityBytes(number), gate));
}

// GetCount of ACME / X-1 on a thread of its own.
struct tCountingThread {
    int code = 0;
    unsigned count = 0xDEAD;
    std::thread thread{[this] { code = PXISA_PeripheralModule_GetCount("ACME", "X-1", &count); }};
};

class PublishedDirectory : public tAttachedLibraryTest {};

} // namespace

TEST_F(PublishedDirectory, aReaderDuringARefreshSeesTheLastOneWhole) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    addAnsweringModule(1, "ACME", "X-1", 2);
    tStatus first;
    qvPeripheralModule_UpdateCache(first);
    ASSERT_TRUE(first.isSuccess());

    // The next refresh finds the first module changed and a third one,
    // which it waits for.
    nSimulation::setAnswer(modulePath(0), 0x226000, nSimulation::answerAtOnce(identityBytes(5)));
    addHeldModule(2, 3, 1);
    std::thread refresh([] {
        tStatus status;
        qvPeripheralModule_UpdateCache(status);
        EXPECT_TRUE(status.isSuccess());
    });
    const bool held = nSimulation::awaitHeldRequests(1, 1);
    EXPECT_TRUE(held);
    EXPECT_EQ(directory(), modules({1, 2}));
    tStatus status;
    unsigned count = 0;
    qvPeripheralModule_GetCount_NoCache("acme", "x-1", &count, status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(count, 2u);
    unsigned value = 0xDEAD;
    EXPECT_EQ(PXISA_PeripheralModule_GetInformation(moduleName(1).c_str(), "",
                                                    QVDORVAXU_PROPERTY_ATTRIBUTE0, &value),
              kStatusSuccess);
    EXPECT_EQ(PXISA_PeripheralModule_GetInformation(moduleName(5).c_str(), "",
                                                    QVDORVAXU_PROPERTY_ATTRIBUTE0, &value),
              kStatusResourceNotFound);

    nSimulation::openGate(1);
    refresh.join();
    EXPECT_EQ(directory(), modules({5, 2, 3}));
    capture.takePieces();
}

// The first refresh waits for module 1; the second, begun later, no longer
// sees it and finds modules 2 and 3, waiting for 2. Whichever finishes last,
// the directory ends with the second's records, and each GetCount counts
// the records of its own refresh.
TEST_F(PublishedDirectory, twoRefreshesAtOnceEndWithTheOneBegunLast) {
    for (const bool olderFinishesLast : {true, false}) {
        SCOPED_TRACE(olderFinishesLast ? "the older finishes last" : "the newer finishes last");
        nSimulation::reset();
        addHeldModule(0, 1, 1);
        tCountingThread older;
        const bool olderHeld = nSimulation::awaitHeldRequests(1, 1);
        nSimulation::setPresent(0, false);
        addHeldModule(1, 2, 2);
        addAnsweringModule(2, "ACME", "X-1", 3);
        tCountingThread newer;
        // Both wait at once: the second refresh did not queue behind the first.
        const bool newerHeld = nSimulation::awaitHeldRequests(2, 1);
        if (!olderHeld || !newerHeld) {
            nSimulation::openGate(1);
            nSimulation::openGate(2);
            older.thread.join();
            newer.thread.join();
            FAIL() << "the two refreshes did not wait at the same time";
        }

        tCountingThread& firstDone = olderFinishesLast ? newer : older;
        tCountingThread& lastDone = olderFinishesLast ? older : newer;
        nSimulation::openGate(olderFinishesLast ? 2 : 1);
        firstDone.thread.join();
        EXPECT_EQ(directory(), olderFinishesLast ? modules({2, 3}) : modules({1}));
        nSimulation::openGate(olderFinishesLast ? 1 : 2);
        lastDone.thread.join();
        EXPECT_EQ(directory(), modules({2, 3}));

        EXPECT_EQ(older.code, kStatusSuccess);
        EXPECT_EQ(older.count, 1u);
        EXPECT_EQ(newer.code, kStatusSuccess);
        EXPECT_EQ(newer.count, 2u);
        capture.takePieces();
    }
}
