// Eight host threads mix every export (tests/host/hostMix.h) over a chassis
// of five modules, two of whose drivers answer only after a pending wait.
// Besides the mix's own checks: each refresh traces every module once, and
// nothing is left held, open or allocated. Run under ThreadSanitizer it also
// proves the directory, the refresh and the trace free of data races.
#include "qvdorvaxu.h"

#include "source/libraryLifetime.h"
#include "tests/host/hostMix.h"
#include "tests/unit/deviceScenario.h"
#include "tests/unit/linkedExports.h"

#include <cstdio>
#include <map>
#include <string>

using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 200;
// Far beyond what the bounded run needs, even under a sanitizer.
constexpr int kDeadlockSeconds = 120;

struct tModule {
    int slot; // position in the device tree
    int pair; // index in kPairs
    std::uint8_t number;
    std::uint8_t bus;
};

struct tPair {
    const char* mfgName;
    const char* deviceName;
    const char* otherCase; // the same pair in other letter case
    const char* otherCaseDevice;
};

const tPair kPairs[] = {{"ACME", "X-1", "acme", "x-1"}, {"Other", "Y-2", "OTHER", "y-2"}};

// Pair 0 holds slots 0, 1, 3; pair 1 slots 2, 4.
const tModule kModules[] = {
    {0, 0, 1, 11}, {1, 0, 2, 12}, {2, 1, 3, 13}, {3, 0, 4, 14}, {4, 1, 5, 15}};

// Identity bytes whose every field is the module's own: bus, device (the
// number), function (number mod 8), attributes 102, 0 and 101, and the
// descriptive name "<n> 0 0 0 #<n>".
std::string identityOf(const tModule& module) {
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(module.bus);
    bytes[1] = static_cast<char>(module.number);
    bytes[2] = static_cast<char>(module.number % 8);
    bytes[3] = static_cast<char>(module.number + 100);
    bytes[6] = static_cast<char>(module.number + 60);
    bytes[7] = static_cast<char>(module.number + 80);
    bytes[8] = static_cast<char>(module.number);
    bytes[16] = static_cast<char>(module.number);
    return bytes;
}

std::string nameOf(const tModule& module) {
    const std::string n = std::to_string(module.number);
    return n + " 0 0 0 #" + n;
}

std::string resourceNameOf(const tModule& module) {
    return "PXI0::" + std::to_string(module.bus) + "-" + std::to_string(module.number) + "." +
           std::to_string(module.number % 8) + "::INSTR";
}

// Property 0, 100, 101, 102 of the module.
unsigned propertyOf(const tModule& module, unsigned property) {
    switch (property) {
    case 0:
        return module.number + 60u;
    case 100:
        return module.bus;
    case 101:
        return module.number + 80u;
    default:
        return module.number + 100u;
    }
}

// The chassis as the mix expects to find it.
nHostMix::tChassis expectedChassis() {
    nHostMix::tChassis chassis;
    for (const tPair& pair : kPairs) {
        chassis.pairs.push_back(
            {pair.mfgName, pair.deviceName, pair.otherCase, pair.otherCaseDevice});
    }
    for (const tModule& module : kModules) {
        chassis.modules.push_back({static_cast<std::size_t>(module.pair),
                                   nameOf(module),
                                   resourceNameOf(module),
                                   {propertyOf(module, 0), propertyOf(module, 100),
                                    propertyOf(module, 101), propertyOf(module, 102)}});
    }
    return chassis;
}

class ConcurrencyStress : public tDeviceTest {
protected:
    void SetUp() override {
        tDeviceTest::SetUp();
        for (const tModule& module : kModules) {
            nSimulation::addDevice(moduleDevice(module.slot));
            const std::string path = modulePath(module.slot);
            const tPair& pair = kPairs[module.pair];
            nSimulation::setAnswer(path, 0x226000, nSimulation::answerAtOnce(identityOf(module)));
            nSimulation::setAnswer(path, 0x226004,
                                   nSimulation::answerAtOnce(driverText(pair.mfgName)));
            nSimulation::setAnswer(path, 0x226008,
                                   nSimulation::answerAtOnce(driverText(pair.deviceName)));
        }
        // One driver answers a millisecond late, keeping its refresh stuck
        // while the readers run; another pends and answers at its wait.
        nSimulation::setAnswer(modulePath(1), 0x226004,
                               nSimulation::answerLaterAfter(driverText("ACME"), 1));
        nSimulation::setAnswer(modulePath(2), 0x226000,
                               nSimulation::answerLater(identityOf(kModules[2])));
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
    const nHostMix::tResult result =
        nHostMix::run(kLinkedExports, expectedChassis(), kThreads, kIterations, kDeadlockSeconds);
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
    for (const tModule& module : kModules) {
        expected["Opening \"" + modulePath(module.slot) + "\": success"] = refreshCount;
    }
    expected["Device found: "] = refreshCount * 5;
    EXPECT_EQ(lines, expected);

    // Afterwards the directory is whole again.
    for (int pair = 0; pair < 2; ++pair) {
        tStatus status;
        unsigned count = 0;
        qvPeripheralModule_GetCount_NoCache(kPairs[pair].mfgName, kPairs[pair].deviceName, &count,
                                            status);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_EQ(count, pair == 0 ? 3u : 2u);
    }
    std::printf("concurrency stress: %d threads, %d calls, %d refreshes\n", kThreads, result.calls,
                refreshCount);
}
