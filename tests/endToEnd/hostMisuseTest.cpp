// SPDX-License-Identifier: MIT
// The host misuse table (tests/host/misuseTable.h) against the real DLL with
// two simulated modules of one pair installed, so that the cases that need a
// module run here too; hostCheck runs the rest on an empty chassis. A refresh
// cannot be made to fail for one call here: those cases are left to the
// native run.
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/loadedExports.h"
#include "tests/host/misuseTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void collect(void* context, const char* line) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}

} // namespace

TEST(HostMisuse, everyCaseWithTwoModulesInstalled) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    ASSERT_EQ(nSimulatedChassis::install(
                  nSimulatedChassis::module("ACME", "X-1", nSimulatedChassis::identity(18, 7)) +
                  ", " +
                  nSimulatedChassis::module("ACME", "X-1", nSimulatedChassis::identity(19, 8))),
              0)
        << "qvsim-setup install";
    std::vector<std::string> failures;
    tQvMisuseSetting setting{};
    setting.mfgName = "acme";
    setting.deviceName = "x-1";
    setting.name = "1234 ab f00 ffff #7";
    setting.pairCount = 2;
    setting.report = collect;
    setting.context = &failures;
    nQVBRIXS100_tStatus status{};
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    exports.updateCache(&status);
    ASSERT_EQ(status.code, kStatusSuccess);

    const tQvMisuseResult result = qvRunMisuseTable(&exports, &setting);
    for (const std::string& failure : failures) {
        ADD_FAILURE() << failure;
    }
    EXPECT_EQ(result.failures, 0);
    EXPECT_GT(result.checks, result.cases);
    std::printf("host misuse: %d cases, %d checks, %d cases need a failing refresh\n", result.cases,
                result.checks, result.skipped);
}
