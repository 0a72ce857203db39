// SPDX-License-Identifier: MIT
// Readers never wait for a device: while a refresh on another thread is held
// in a module whose request pends, GetName, GetInformation and
// GetCount_NoCache answer from the directory the refresh before left. Each
// call is timed on its own; the median and the 99th percentile are printed
// per export, against a target of 1 ms for the 99th percentile.
#include "qvdorvaxu.h"
#include "source/libraryLifetime.h"
#include "tests/benchmarks/benchmarkModules.h"
#include "tests/benchmarks/discardDestination.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "trace/tTrace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Five modules; the refresh under way is held in the last one's
// manufacturer request until the calls are done.
constexpr int kModules = 5;
constexpr unsigned kGate = 1;
constexpr benchmark::IterationCount kCalls = 20000;
constexpr double kTargetP99Microseconds = 1000.0;

// Descriptive name "<n> 0 0 0 #<n>", bus n.
std::string identity(int n) {
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(n);
    bytes[8] = static_cast<char>(n);
    bytes[16] = static_cast<char>(n);
    return bytes;
}

void buildChassis() {
    nSimulation::reset();
    for (int i = 0; i < kModules; ++i) {
        addModule(i);
        nSimulation::setAnswer(modulePath(i), 0x226000, nSimulation::answerAtOnce(identity(i + 1)));
        nSimulation::setAnswer(modulePath(i), 0x226004, nSimulation::answerAtOnce(utf16("ACME")));
        nSimulation::setAnswer(modulePath(i), 0x226008, nSimulation::answerAtOnce(utf16("X-1")));
    }
}

void refresh() {
    nQVBRIXS100_tStatus status{};
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    qvPeripheralModule_UpdateCache(&status);
}

// After a whole refresh, another on a thread of its own, held in the last
// module's request once the constructor returns, until destruction.
class tStuckRefresh {
public:
    tStuckRefresh()
        : refresher([this] {
              refresh();
              finished = true;
          }) {
        nSimulation::awaitHeldRequests(kGate, 1);
    }
    ~tStuckRefresh() {
        nSimulation::openGate(kGate);
        refresher.join();
    }
    tStuckRefresh(const tStuckRefresh&) = delete;
    tStuckRefresh& operator=(const tStuckRefresh&) = delete;

    bool stuck() const { return !finished; }

private:
    std::atomic<bool> finished{false};
    std::thread refresher;
};

struct tFigures {
    double medianMicroseconds = 0;
    double p99Microseconds = 0;
    double maxMicroseconds = 0;
};
std::map<std::string, tFigures> figures;

// Times each call of the export while the refresh is stuck.
template <class tCall>
void whileARefreshIsStuck(benchmark::State& state, const char* exportName, tCall call) {
    buildChassis();
    tDiscardDestination discard;
    auto& trace = nQVDORVAX_1_3::nQVBRIX000::getTrace();
    auto* previous = trace.setDestination(&discard);
    nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessAttach);
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(kCalls));
    refresh();
    nSimulation::setAnswer(modulePath(kModules - 1), 0x226004,
                           nSimulation::answerAtGate(utf16("ACME"), kGate));
    {
        const tStuckRefresh held;
        if (!held.stuck()) {
            state.SkipWithError("the refresh did not get stuck");
        }
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const int code = call();
            const auto end = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(end - start).count();
            state.SetIterationTime(seconds);
            samples.push_back(seconds * 1e6);
            if (code != kStatusSuccess) {
                state.SkipWithError("a call failed");
                break;
            }
        }
        if (!held.stuck()) {
            state.SkipWithError("the refresh ended before the calls did");
        }
    }
    nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessDetach);
    trace.setDestination(previous);
    if (samples.empty()) {
        return;
    }
    std::sort(samples.begin(), samples.end());
    tFigures& result = figures[exportName];
    result.medianMicroseconds = samples[samples.size() / 2];
    result.p99Microseconds = samples[(samples.size() * 99 + 99) / 100 - 1];
    result.maxMicroseconds = samples.back();
    state.counters["median_us"] = result.medianMicroseconds;
    state.counters["p99_us"] = result.p99Microseconds;
    state.counters["max_us"] = result.maxMicroseconds;
}

void getName(benchmark::State& state) {
    whileARefreshIsStuck(state, "GetName", [] {
        char name[38];
        char resourceName[25];
        const int code = PXISA_PeripheralModule_GetName("ACME", "X-1", 2, name, resourceName);
        benchmark::DoNotOptimize(name);
        return code;
    });
}

void getInformation(benchmark::State& state) {
    whileARefreshIsStuck(state, "GetInformation", [] {
        unsigned value = 0;
        const int code =
            PXISA_PeripheralModule_GetInformation("3 0 0 0 #3", "", QVDORVAXU_PROPERTY_BUS, &value);
        benchmark::DoNotOptimize(value);
        return code;
    });
}

void getCountNoCache(benchmark::State& state) {
    whileARefreshIsStuck(state, "GetCount_NoCache", [] {
        nQVBRIXS100_tStatus status{};
        status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
        unsigned count = 0;
        qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, &status);
        benchmark::DoNotOptimize(count);
        return count == static_cast<unsigned>(kModules) ? status.code : kStatusSoftwareFault;
    });
}

// One run each: every run waits for its own refresh to get stuck and to end.
BENCHMARK(getName)->Iterations(kCalls)->Repetitions(1)->UseManualTime();
BENCHMARK(getInformation)->Iterations(kCalls)->Repetitions(1)->UseManualTime();
BENCHMARK(getCountNoCache)->Iterations(kCalls)->Repetitions(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& entry : figures) {
        const tFigures& f = entry.second;
        // Standard output is the reporter's (JSON with --benchmark_format=json).
        std::fprintf(stderr,
                     "%s while a refresh is held at a module: median %.2f us, p99 %.2f us, "
                     "max %.2f us (target p99 < %.0f us: %s)\n",
                     entry.first.c_str(), f.medianMicroseconds, f.p99Microseconds,
                     f.maxMicroseconds, kTargetP99Microseconds,
                     f.p99Microseconds < kTargetP99Microseconds ? "met" : "missed");
    }
    benchmark::Shutdown();
}
