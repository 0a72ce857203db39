// SPDX-License-Identifier: MIT
// The host misuse table against the library on the simulated machine, with
// two modules of one pair present; and the fatal stop of the two exports
// that are given no status record.
#include "tests/host/misuseTable.h"

#include "source/libraryLifetime.h"
#include "tests/unit/deviceScenario.h"
#include "tests/unit/failedCheck.h"
#include "tests/unit/linkedExports.h"

#include <cstdio>
#include <string>
#include <vector>

using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;

namespace {

// The second module's device file cannot be opened (ERROR_ACCESS_DENIED).
void failNextRefresh(void*) {
    // The first module's file still opens, so the failure comes when the refresh is already under
    // way.
    nSimulation::injectFailure(nSimulation::tOperation::openDeviceFile, 2, 5);
}

// The context must be the vector that the setting points to. The line is copied into a string, so
// it need not outlive the call.
void collect(void* context, const char* line) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}

// Puts two modules with the same maker and device name on the simulated machine, then attaches the
// library. Teardown detaches first and counts mutexes afterwards, so one that the library left
// open or held fails the test.
class HostMisuse : public tDeviceTest {
protected:
    void SetUp() override {
        tDeviceTest::SetUp();
        addAnsweringModule(0, "ACME", "X-1", 7);
        addAnsweringModule(1, "ACME", "X-1", 8);
        ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    }
    void TearDown() override {
        EXPECT_TRUE(handleLoaderCall(kProcessDetach));
        EXPECT_EQ(nSimulation::openMutexCount(), 0);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        tDeviceTest::TearDown();
    }
};

class HostMisuseDeath : public tDeathTest {
protected:
    void SetUp() override {
        tDeathTest::SetUp();
        ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    }
    void TearDown() override { EXPECT_TRUE(handleLoaderCall(kProcessDetach)); }
};

} // namespace

TEST_F(HostMisuse, everyCaseOfTheTable) {
    std::vector<std::string> failures;
    tQvMisuseSetting setting{};
    // The modules were added in upper case, so the table can find its pair only if case is
    // ignored.
    setting.mfgName = "acme";
    setting.deviceName = "x-1";
    setting.name = "7 0 0 0 #7";
    // Must agree with the number of modules that SetUp adds under this pair.
    setting.pairCount = 2;
    setting.failNextRefresh = failNextRefresh;
    setting.refreshFailure = kStatusAccessDenied;
    setting.report = collect;
    setting.context = &failures;
    nQVBRIXS100_tStatus status{};
    // The caller states the record's size before the call; the braces above leave it zero.
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    qvPeripheralModule_UpdateCache(&status);
    // Stops here on failure, since the table needs a cache that was filled.
    ASSERT_EQ(status.code, kStatusSuccess);

    const tQvMisuseResult result = qvRunMisuseTable(&kLinkedExports, &setting);
    for (const std::string& failure : failures) {
        ADD_FAILURE() << failure;
    }
    // Checked besides the collected lines, so a failure counted without a line still shows.
    EXPECT_EQ(result.failures, 0);
    EXPECT_EQ(result.skipped, 0);
    // Also fails for a table that ran nothing, as 0 is not greater than 0.
    EXPECT_GT(result.checks, result.cases);
    std::printf("host misuse: %d cases, %d checks\n", result.cases, result.checks);
    capture.takePieces();
}

TEST_F(HostMisuseDeath, theExportsTakingARecordStopWithoutOne) {
    // The index picks the export to call and is printed if that call does not stop as expected.
    for (const int which : {0, 1}) {
        EXPECT_DEATH(qvCallWithoutStatus(&kLinkedExports, which),
                     failedCheck("quarks/tStatus.cpp", "statusPtr != 0"))
            << which;
    }
}
