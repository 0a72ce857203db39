// SPDX-License-Identifier: MIT
// Host threads against the real DLL and the simulated module driver: the
// host mix (tests/host/hostMix.h) over the stress chassis, one module's
// manufacturer request pending for a millisecond and another's identity
// request pending until its wait, and for half a minute over a chassis of 64
// modules; and two refreshes started together, which must not queue. The
// real mutexes and critical section under concurrent calls, with refreshes
// waiting for the driver.
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/hostMix.h"
#include "tests/host/loadedExports.h"
#include "tests/host/propertyAnswers.h"
#include "tests/host/stressChassis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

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

namespace {

// 64 modules over four pairs: module k has bus k + 1 and idNumber 0x1000 + k
// (nSimulatedChassis::identity), so its names and properties are its own.
nHostMix::tChassis wideChassis(std::string& modules) {
    static const nHostMix::tPair kPairs[] = {{"ACME", "X-1", "acme", "x-1"},
                                             {"ACME", "X-2", "Acme", "X-2"},
                                             {"Northwind", "DMM-6", "NORTHWIND", "dmm-6"},
                                             {"Contoso", "SW-40", "contoso", "sw-40"}};
    nHostMix::tChassis chassis;
    chassis.pairs.assign(std::begin(kPairs), std::end(kPairs));
    for (unsigned k = 0; k < 64; ++k) {
        const std::size_t pair = (k * 7 / 3) % 4;
        const unsigned bus = k + 1;
        char name[40];
        std::snprintf(name, sizeof name, "1234 ab f00 ffff #%x", 0x1000 + k);
        const std::string identity = nSimulatedChassis::identity(bus, 0x1000 + k);
        chassis.modules.push_back({pair, name, "PXI0::" + std::to_string(bus) + "-13.2::INSTR",
                                   nPropertyAnswers::bytesOfHex(identity)});
        modules +=
            (modules.empty() ? "" : ", ") +
            nSimulatedChassis::module(kPairs[pair].mfgName, kPairs[pair].deviceName, identity);
    }
    return chassis;
}

} // namespace

// While refreshes run on other threads, a reader never misses a module that
// every refresh finds: the directory only ever shows whole refreshes.
TEST(HostMix, eightThreadsForHalfAMinuteOverSixtyFourModules) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    std::string modules;
    const nHostMix::tChassis chassis = wideChassis(modules);
    ASSERT_EQ(nSimulatedChassis::install(modules), 0) << "qvsim-setup install";

    const nHostMix::tResult result =
        nHostMix::run(exports, chassis, kThreads, 0, kDeadlockSeconds, 30);
    for (const std::string& fault : result.faults) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(result.faultCount, 0);
    EXPECT_GT(result.refreshes, 8);
    std::printf("host mix over 64 modules for 30 s: %d threads, %d calls, %d refreshes, %d "
                "answers the chassis rules out\n",
                kThreads, result.calls, result.refreshes, result.faultCount);
}

// Two GetCounts started together over 18 modules, six of which answer their
// identity after 50 ms: the second is not queued behind the first, so both
// take about as long. The ratio of the longer to the shorter, median of
// seven rounds, stays under 1.3 (queued, it would be about 2).
TEST(HostMix, twoRefreshesStartedTogetherDoNotQueue) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    std::string modules;
    for (unsigned k = 0; k < 18; ++k) {
        modules += (modules.empty() ? "" : ", ") +
                   nSimulatedChassis::module("ACME", "X-1", nSimulatedChassis::identity(k + 1, k),
                                             k % 3 == 0 ? "\"0x226000\": \"pending:50\"" : "");
    }
    ASSERT_EQ(nSimulatedChassis::install(modules), 0) << "qvsim-setup install";

    std::vector<double> ratios;
    std::vector<double> slower;
    for (int round = 0; round < 7; ++round) {
        HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(start, nullptr);
        double milliseconds[2] = {};
        int codes[2] = {};
        unsigned counts[2] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                WaitForSingleObject(start, INFINITE);
                LARGE_INTEGER begin;
                LARGE_INTEGER end;
                LARGE_INTEGER frequency;
                QueryPerformanceFrequency(&frequency);
                QueryPerformanceCounter(&begin);
                codes[i] = exports.getCount("ACME", "X-1", &counts[i]);
                QueryPerformanceCounter(&end);
                milliseconds[i] = 1e3 * static_cast<double>(end.QuadPart - begin.QuadPart) /
                                  static_cast<double>(frequency.QuadPart);
            });
        }
        Sleep(20); // both threads wait at the event
        SetEvent(start);
        for (std::thread& thread : threads) {
            thread.join();
        }
        CloseHandle(start);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(codes[i], kStatusSuccess);
            EXPECT_EQ(counts[i], 18u);
        }
        const double shorter = std::min(milliseconds[0], milliseconds[1]);
        const double longer = std::max(milliseconds[0], milliseconds[1]);
        ratios.push_back(longer / shorter);
        slower.push_back(longer);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(slower.begin(), slower.end());
    std::printf("two GetCounts started together over 18 modules: the longer took %.2fx the "
                "shorter (median of 7 rounds; %.2fx to %.2fx), %.0f ms\n",
                ratios[3], ratios.front(), ratios.back(), slower[3]);
    EXPECT_LT(ratios[3], 1.3);
}
