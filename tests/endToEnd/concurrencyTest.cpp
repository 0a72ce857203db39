// The host mix (tests/host/hostMix.h) on eight threads against the real DLL
// and the simulated module driver: the stress chassis installed, one
// module's manufacturer request pending for a millisecond and another's
// identity request pending until its wait. The real mutexes and critical
// section under concurrent calls, with refreshes waiting for the driver.
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/hostMix.h"
#include "tests/host/loadedExports.h"
#include "tests/host/stressChassis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 100;
constexpr int kDeadlockSeconds = 120;

// The identity bytes as the chassis description writes them.
std::string hexBytes(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

std::string stressChassisModules() {
    std::string modules;
    for (std::size_t slot = 0; slot < nStressChassis::kModuleCount; ++slot) {
        const nStressChassis::tModule& module = nStressChassis::kModules[slot];
        const nStressChassis::tPairNames& pair = nStressChassis::kPairs[module.pair];
        std::string requests;
        if (slot == nStressChassis::kLateModule) {
            requests =
                "\"0x226004\": \"pending:" + std::to_string(nStressChassis::kLateMilliseconds) +
                "\"";
        } else if (slot == nStressChassis::kPendingModule) {
            requests = "\"0x226000\": \"pending:0\"";
        }
        modules +=
            (modules.empty() ? "" : ", ") +
            nSimulatedChassis::module(pair.mfgName, pair.deviceName,
                                      hexBytes(nStressChassis::identityBytes(module)), requests);
    }
    return modules;
}

} // namespace

TEST(HostMix, eightThreadsOverTheStressChassis) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    ASSERT_EQ(nSimulatedChassis::install(stressChassisModules()), 0) << "qvsim-setup install";

    const nHostMix::tResult result =
        nHostMix::run(exports, nStressChassis::expected(), kThreads, kIterations, kDeadlockSeconds);
    for (const std::string& fault : result.faults) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(result.faultCount, 0);
    EXPECT_GT(result.refreshes, 0);
    std::printf("host mix: %d threads, %d calls, %d refreshes\n", kThreads, result.calls,
                result.refreshes);
}
