// SPDX-License-Identifier: MIT
// Gates of the simulated module drivers: a pending request held until the
// test lets it complete, so that a test decides where a refresh stands
// while other threads call the library.
#include "tests/simulatedPlatform/simulatedGates.h"

#include "tests/simulatedPlatform/simulatedDevices.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace nSimulation {
namespace {

struct tGate {
    bool open = false;
    unsigned held = 0;
};

struct tGates {
    std::mutex lock;
    std::condition_variable changed;
    std::map<unsigned, tGate> gates;
    std::uint64_t resets = 0;
};

tGates& gates() {
    static tGates instance;
    return instance;
}

} // namespace

tAnswer answerAtGate(const std::string& output, unsigned gate) {
    tAnswer answer = answerLater(output);
    answer.gate = gate;
    return answer;
}

void openGate(unsigned gate) {
    tGates& g = gates();
    {
        const std::lock_guard<std::mutex> hold(g.lock);
        g.gates[gate].open = true;
    }
    g.changed.notify_all();
}

bool awaitHeldRequests(unsigned gate, unsigned count) {
    tGates& g = gates();
    std::unique_lock<std::mutex> hold(g.lock);
    return g.changed.wait_for(hold, std::chrono::seconds(10),
                              [&] { return g.gates[gate].held >= count; });
}

namespace nMachine {

void holdAtGate(unsigned gate) {
    tGates& g = gates();
    std::unique_lock<std::mutex> hold(g.lock);
    const std::uint64_t resets = g.resets;
    ++g.gates[gate].held;
    g.changed.notify_all();
    g.changed.wait(hold, [&] { return g.resets != resets || g.gates[gate].open; });
    if (g.resets == resets) {
        --g.gates[gate].held;
    }
}

void resetGates() {
    tGates& g = gates();
    {
        const std::lock_guard<std::mutex> hold(g.lock);
        g.gates.clear();
        ++g.resets;
    }
    g.changed.notify_all();
}

} // namespace nMachine
} // namespace nSimulation
