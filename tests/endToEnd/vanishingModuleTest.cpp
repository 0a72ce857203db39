// SPDX-License-Identifier: MIT
// A module taken out and put back while another thread scans without pause:
// the scans meet devices that vanish between their enumeration and their
// use. Every scan must return, and a scan that succeeds never counts more
// modules than the chassis has. (It may count fewer: while a device's keys
// are deleted, Wine's SetupAPI can pass over another device of the list.)
// A scan that fails answers one of the three codes the README names for a
// module that vanishes: -52006 (it was gone when opened), -52008 (it was
// removed while a request pended), -52020 (its driver refused a request).
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/loadedExports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kCycles = 3;
constexpr int kScanSeconds = 60; // a scan that takes longer has hung

// Ends the process with a message when a scan does not return in time: a
// hung scan holds its thread for ever, and no test could end after it.
class tScanWatch {
public:
    tScanWatch()
        : watcher([this] {
              std::unique_lock<std::mutex> hold(lock);
              while (!stopping) {
                  const unsigned seen = returned;
                  if (!changed.wait_for(hold, std::chrono::seconds(kScanSeconds),
                                        [&] { return stopping || returned != seen; }) &&
                      scanning) {
                      std::fprintf(stderr, "a scan did not return within %d s\n", kScanSeconds);
                      std::fflush(stderr);
                      std::_Exit(3);
                  }
              }
          }) {}
    ~tScanWatch() {
        {
            const std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        changed.notify_all();
        watcher.join();
    }
    tScanWatch(const tScanWatch&) = delete;
    tScanWatch& operator=(const tScanWatch&) = delete;

    void begin() {
        const std::lock_guard<std::mutex> hold(lock);
        scanning = true;
    }
    void end() {
        {
            const std::lock_guard<std::mutex> hold(lock);
            scanning = false;
            ++returned;
        }
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    bool scanning = false;
    unsigned returned = 0;
    std::thread watcher;
};

} // namespace

TEST(VanishingModule, everyScanReturnsWhileAModuleIsUnpluggedAndPluggedBack) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    const std::string modules =
        nSimulatedChassis::module("ACME", "X-1", nSimulatedChassis::identity(1, 0x1)) + ", " +
        nSimulatedChassis::module("ACME", "X-1", nSimulatedChassis::identity(2, 0x2)) + ", " +
        nSimulatedChassis::module("ACME", "X-1", nSimulatedChassis::identity(3, 0x3));
    ASSERT_EQ(nSimulatedChassis::install(modules), 0) << "qvsim-setup install";

    std::atomic<bool> stop{false};
    std::map<int, int> outcomes; // status code (or the count, on success) -> scans
    std::atomic<int> wrongCounts{0};
    tScanWatch watch;
    std::thread scanner([&] {
        while (!stop) {
            unsigned int count = 0xDEAD;
            watch.begin();
            const int code = exports.getCount("ACME", "X-1", &count);
            watch.end();
            if (code == kStatusSuccess && count > 3) {
                ++wrongCounts;
            }
            ++outcomes[code == kStatusSuccess ? static_cast<int>(count) : code];
        }
    });
    int failedCommands = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        failedCommands += nSimulatedChassis::run("unplug 0") != 0;
        failedCommands += nSimulatedChassis::run("plug 0") != 0;
    }
    stop = true;
    scanner.join();

    EXPECT_EQ(failedCommands, 0);
    EXPECT_EQ(wrongCounts, 0);
    int scans = 0;
    std::string seen;
    for (const auto& outcome : outcomes) {
        scans += outcome.second;
        seen += " " + std::to_string(outcome.first) + ": " + std::to_string(outcome.second);
        if (outcome.first < 0) {
            EXPECT_TRUE(outcome.first == kStatusResourceNotFound ||
                        outcome.first == kStatusSoftwareFault ||
                        outcome.first == kStatusDeviceRemoved)
                << outcome.second << " scans answered " << outcome.first;
        }
    }
    EXPECT_GT(scans, kCycles);
    std::printf("%d scans (count or status: scans)%s\n", scans, seen.c_str());
    // Back in, the module is found again.
    unsigned int count = 0xDEAD;
    EXPECT_EQ(exports.getCount("ACME", "X-1", &count), kStatusSuccess);
    EXPECT_EQ(count, 3u);
}
