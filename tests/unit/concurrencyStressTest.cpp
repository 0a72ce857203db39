// SPDX-License-Identifier: MIT
// Eight host threads mix every export (tests/host/hostMix.h) over the five
// modules of tests/host/stressChassis.h, two of whose drivers answer only
// after a pending wait. Besides the mix's own checks: each refresh traces
// every module once, and nothing is left held, open or allocated. Run under
// ThreadSanitizer it also proves the directory, the refresh and the trace
// free of data races.
#include "qvdorvaxu.h"

#include "source/libraryLifetime.h"
#include "tests/host/hostMix.h"
#include "tests/host/stressChassis.h"
#include "tests/unit/deviceScenario.h"
#include "tests/unit/linkedExports.h"

#include <cstdio>
#include <map>
#include <string>

using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nStressChassis::kModuleCount;
using nStressChassis::kModules;

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 200;
// Far beyond what the bounded run needs, even under a sanitizer.
constexpr int kDeadlockSeconds = 120;

class ConcurrencyStress : public tDeviceTest {
protected:
    void SetUp() override {
        tDeviceTest::SetUp();
        for (std::size_t slot = 0; slot < kModuleCount; ++slot) {
            const nStressChassis::tModule& module = kModules[slot];
            const std::string path = modulePath(static_cast<int>(slot));
            const nStressChassis::tPairNames& pair = nStressChassis::kPairs[module.pair];
            nSimulation::addDevice(moduleDevice(static_cast<int>(slot)));
            nSimulation::setAnswer(path, 0x226000,
                                   slot == nStressChassis::kPendingModule
                                       ? nSimulation::answerLater(identityBytes(module))
                                       : nSimulation::answerAtOnce(identityBytes(module)));
            nSimulation::setAnswer(
                path, 0x226004,
                slot == nStressChassis::kLateModule
                    ? nSimulation::answerLaterAfter(driverText(pair.mfgName),
                                                    nStressChassis::kLateMilliseconds)
                    : nSimulation::answerAtOnce(driverText(pair.mfgName)));
            nSimulation::setAnswer(path, 0x226008,
                                   nSimulation::answerAtOnce(driverText(pair.deviceName)));
        }
        ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    }
    void TearDown() override {
        EXPECT_TRUE(handleLoaderCall(kProcessDetach));
        EXPECT_EQ(nSimulation::openMutexCount(), 0);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        EXPECT_EQ(nSimulation::criticalSectionMisuseCount(), 0);
        tDeviceTest::TearDown();
    }
};

} // namespace

TEST_F(ConcurrencyStress, eightThreadsMixEveryExport) {
    const nHostMix::tResult result = nHostMix::run(kLinkedExports, nStressChassis::expected(),
                                                   kThreads, kIterations, kDeadlockSeconds);
    for (const std::string& fault : result.faults) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(result.faultCount, 0);

    // Each refresh traced a "Device found" and an "Opening" line per module:
    // none stopped early or ran into another.
    const int refreshCount = result.refreshes;
    ASSERT_GT(refreshCount, 0);
    std::map<std::string, int> lines;
    std::string text = capture.takeText();
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "unterminated line";
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.rfind("[qvdorvaxu--", 0), 0u) << line;
        ++lines[messageOf(line)];
        start = end + 1;
    }
    std::map<std::string, int> expected;
    for (std::size_t slot = 0; slot < kModuleCount; ++slot) {
        expected["Opening \"" + modulePath(static_cast<int>(slot)) + "\": success"] = refreshCount;
    }
    expected["Device found: "] = refreshCount * static_cast<int>(kModuleCount);
    EXPECT_EQ(lines, expected);

    // Afterwards the directory is whole again.
    for (std::size_t pair = 0; pair < 2; ++pair) {
        tStatus status;
        unsigned count = 0;
        qvPeripheralModule_GetCount_NoCache(nStressChassis::kPairs[pair].mfgName,
                                            nStressChassis::kPairs[pair].deviceName, &count,
                                            status);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_EQ(count, nStressChassis::modulesOfPair(pair));
    }
    std::printf("concurrency stress: %d threads, %d calls, %d refreshes\n", kThreads, result.calls,
                refreshCount);
}
