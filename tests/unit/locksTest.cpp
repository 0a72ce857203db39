// SPDX-License-Identifier: MIT
#include "quarks/synchronization.h"
#include "quarks/tMutex.h"
#include "quarks/tMutexGuard.h"
#include "quarks/tStatus.h"
#include "tests/unit/guardedScopes.h"
#include "tests/unit/simulatedTest.h"

#include <atomic>
#include <thread>
#include <vector>

using nPlatform::tWaitResult;
using nQVDORVAX_1_3::nQVBRIX000::tMutex;
using nQVDORVAX_1_3::nQVBRIX000::tMutexGuard;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;

// Exercises the mutex, guard and critical section functions on the simulated machine. A status
// record runs through the calls: an error already in it turns constructing and acquiring into
// no-ops, while a warning lets them proceed. Tests inject a failure into a chosen system call,
// then read the simulation's counts of open, held and attempted operations, which tell a call that
// was skipped from one that was made and undone.
class Locks : public tSimulatedTest {};

TEST_F(Locks, mutexLifetimeCreatesAndClosesOneHandle) {
    {
        tStatus status;
        tMutex mutex(status);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_EQ(nSimulation::openMutexCount(), 1);
        EXPECT_TRUE(mutex.acquire(status));
        EXPECT_EQ(nSimulation::heldMutexCount(), 1);
        mutex.release();
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
    }
    // The mutex's destructor ran at the end of the scope and closed the handle.
    EXPECT_EQ(nSimulation::openMutexCount(), 0);
}

TEST_F(Locks, mutexCreationFailureIsReportedAndCloseSkipped) {
    // The injected OS status 1450 reaches the caller as kStatusMemoryFull, while the raw number is
    // shown in the debug line.
    nSimulation::injectFailure(tOperation::createMutex, 1, 1450);
    tStatus status;
    nQVBRIXS100_tMutex mutex{};
    nQVBRIXS100_constructMutex(&mutex, status);
    EXPECT_EQ(status.getCode(), kStatusMemoryFull);
    EXPECT_STREQ(status.getComponentName(), "qvdorvaxu");
    EXPECT_STREQ(status.getFileName(), "quarks/synchronization.cpp");
    EXPECT_FALSE(mutex.valid);
    EXPECT_EQ(nSimulation::takeDebugOutput(),
              "CreateMutex failed in nQVBRIXS100_constructMutex with OS status 1450\n");
    // Later acquisitions on that status do not wait.
    EXPECT_FALSE(nQVBRIXS100_acquireMutex(&mutex, status));
    // No wait at all was made, so the refusal came from the error in the record and not from a
    // failed wait.
    EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex), 0u);
    nQVBRIXS100_destructMutex(&mutex);
    EXPECT_EQ(nSimulation::openMutexCount(), 0);
}

TEST_F(Locks, constructingWithAnErrorCreatesNothing) {
    tStatus status;
    // Negative codes are errors. The line number 1 is a marker: finding it unchanged below shows
    // that the first error was not overwritten.
    status.setCode(-52006, "qvdorvaxu", "x.cpp", 1);
    nQVBRIXS100_tMutex mutex{};
    nQVBRIXS100_constructMutex(&mutex, status);
    EXPECT_FALSE(mutex.valid);
    EXPECT_EQ(nSimulation::callCount(tOperation::createMutex), 0u);
    EXPECT_EQ(status.getCode(), -52006);
    EXPECT_EQ(status.getLineNumber(), 1u);
    // Destructing is allowed for a mutex that was never created, and for a null pointer.
    nQVBRIXS100_destructMutex(&mutex);
    nQVBRIXS100_destructMutex(nullptr);
    EXPECT_EQ(nSimulation::openMutexCount(), 0);
}

TEST_F(Locks, guardWithAnErrorNeitherWaitsNorReleases) {
    // The mutex gets a record of its own, so it is properly constructed and only the guard sees
    // the error.
    tStatus setup;
    tMutex mutex(setup);
    tStatus status;
    status.setCode(-52003, "qvdorvaxu", "x.cpp", 1);
    {
        tMutexGuard guard(mutex, status);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
    }
    EXPECT_EQ(nSimulation::callCount(tOperation::waitForMutex), 0u);
    EXPECT_EQ(status.getCode(), -52003);
}

TEST_F(Locks, guardWithAWarningAcquiresAndReleases) {
    tStatus setup;
    tMutex mutex(setup);
    tStatus status;
    // A positive code is a warning. It does not keep the guard from acquiring, and a successful
    // acquisition does not clear it.
    status.setCode(52011, "qvdorvaxu", "x.cpp", 1);
    {
        tMutexGuard guard(mutex, status);
        EXPECT_EQ(nSimulation::heldMutexCount(), 1);
    }
    EXPECT_EQ(nSimulation::heldMutexCount(), 0);
    EXPECT_EQ(status.getCode(), 52011);
}

TEST_F(Locks, failedAndAbandonedWaitsReportWaitFailedAndHoldNothing) {
    for (const tWaitResult outcome : {tWaitResult::failed, tWaitResult::abandoned}) {
        // Drops the counts and injections of the pass before. It must come before the mutex is
        // constructed, and by then the mutex of the earlier pass is already gone.
        nSimulation::reset();
        tStatus setup;
        tMutex mutex(setup);
        // On Windows an abandoned wait hands over ownership and a failed one does not, yet both
        // must end with the same error and nothing held.
        nSimulation::injectFailure(tOperation::waitForMutex, 1,
                                   static_cast<std::uint32_t>(outcome));
        tStatus status;
        {
            tMutexGuard guard(mutex, status);
            EXPECT_EQ(status.getCode(), kStatusWaitFailed);
            EXPECT_STREQ(status.getFileName(), "quarks/synchronization.cpp");
            // An abandoned mutex handed over is given back at once.
            EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        }
        // Checked again after the guard's end, when its destructor has run.
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        // The mutex is still usable afterwards.
        tStatus next;
        // Needs a fresh record, since the error left in the other one would refuse the acquisition
        // without waiting. The injection struck only the first wait.
        EXPECT_TRUE(mutex.acquire(next));
        mutex.release();
    }
}

TEST_F(Locks, twoThreadsRunTheirGuardedScopesOneAfterTheOther) {
    tStatus setup;
    tMutex mutex(setup);
    expectGuardedScopesOneAfterTheOther(mutex);
    EXPECT_EQ(nSimulation::heldMutexCount(), 0);
}

TEST_F(Locks, criticalSectionLifetime) {
    // Counts are compared with this starting value, so sections alive before the test do not
    // matter.
    const int before = nSimulation::liveCriticalSectionCount();
    tStatus status;
    nQVBRIXS100_tCriticalSection section{};
    nQVBRIXS100_constructCriticalSection(&section, status);
    EXPECT_TRUE(section.initialized);
    EXPECT_EQ(nSimulation::liveCriticalSectionCount(), before + 1);
    EXPECT_TRUE(nQVBRIXS100_acquireCriticalSection(&section, status));
    nQVBRIXS100_releaseCriticalSection(&section);
    nQVBRIXS100_destructCriticalSection(&section);
    EXPECT_EQ(nSimulation::liveCriticalSectionCount(), before);
    nQVBRIXS100_destructCriticalSection(nullptr);
}

TEST_F(Locks, criticalSectionLowMemoryFailures) {
    const int live = nSimulation::liveCriticalSectionCount();
    {
        nSimulation::injectFailure(tOperation::initializeCriticalSection, 1, 0);
        tStatus status;
        nQVBRIXS100_tCriticalSection section{};
        nQVBRIXS100_constructCriticalSection(&section, status);
        EXPECT_EQ(status.getCode(), kStatusMemoryFull);
        EXPECT_FALSE(section.initialized);
        // Destructing after a failed initialization must leave the count of live sections as it
        // was.
        nQVBRIXS100_destructCriticalSection(&section);
        EXPECT_EQ(nSimulation::liveCriticalSectionCount(), live);
    }
    {
        tStatus status;
        nQVBRIXS100_tCriticalSection section{};
        nQVBRIXS100_constructCriticalSection(&section, status);
        // Injected after constructing, so the section itself is good and only entering it fails.
        // The refused acquisitions are not followed by a release.
        nSimulation::injectFailure(tOperation::enterCriticalSection, 1, 0);
        EXPECT_FALSE(nQVBRIXS100_acquireCriticalSection(&section, status));
        EXPECT_EQ(status.getCode(), kStatusMemoryFull);
        // With the error in the status, no further entry is attempted.
        EXPECT_FALSE(nQVBRIXS100_acquireCriticalSection(&section, status));
        EXPECT_EQ(nSimulation::callCount(tOperation::enterCriticalSection), 1u);
        nQVBRIXS100_destructCriticalSection(&section);
    }
    {
        tStatus status;
        status.setCode(-52005, "qvdorvaxu", "x.cpp", 1);
        // The blocks above already initialized sections, so the count is compared with its value
        // here and not with zero.
        const unsigned before = nSimulation::callCount(tOperation::initializeCriticalSection);
        nQVBRIXS100_tCriticalSection section{};
        nQVBRIXS100_constructCriticalSection(&section, status);
        EXPECT_FALSE(section.initialized);
        EXPECT_EQ(nSimulation::callCount(tOperation::initializeCriticalSection), before);
    }
}
