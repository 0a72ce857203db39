// SPDX-License-Identifier: MIT
// A refresh of 1, 18 and 1,000 simulated modules against the floor: a bare
// loop that makes the same platform calls in the same order with no library
// logic. refresh and floorLoop time each alone; refreshOverFloor times them
// in rounds of one each and prints the median of the rounds' ratios for
// each size (medianReporter.h).
#include "platform/platform.h"
#include "qvdorvaxu.h"
#include "source/libraryLifetime.h"
#include "source/peripheralModuleClass.h"
#include "tests/benchmarks/benchmarkModules.h"
#include "tests/benchmarks/discardDestination.h"
#include "tests/benchmarks/medianReporter.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "trace/tTrace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Starts from an empty simulation, so no modules carry over from the benchmark before. Each module
// gets one answer for each of the three request codes that the floor's second pass sends.
void buildChassis(int modules) {
    nSimulation::reset();
    for (int i = 0; i < modules; ++i) {
        addModule(i);
        std::string identity(24, '\0');
        identity[0] = static_cast<char>(i % 256);
        // Bytes 8 and 9 hold the index, low byte first, and keep the identities distinct where
        // byte 0 alone would repeat after 256 modules. Index 999 gives 231 here and 3 in byte 9,
        // as 3 * 256 + 231 = 999.
        identity[8] = static_cast<char>(i % 256);
        identity[9] = static_cast<char>(i / 256);
        nSimulation::setAnswer(modulePath(i), 0x226000, nSimulation::answerAtOnce(identity));
        nSimulation::setAnswer(modulePath(i), 0x226004, nSimulation::answerAtOnce(utf16("ACME")));
        nSimulation::setAnswer(modulePath(i), 0x226008, nSimulation::answerAtOnce(utf16("X-1")));
    }
}

// Attaches the library with the trace discarded, as long as it lives.
class tAttachedLibrary {
public:
    // The destination changes before the attach call, so what the library traces while attaching
    // is discarded too. The old destination is kept for the destructor.
    tAttachedLibrary() : previous(trace().setDestination(&discard)) {
        nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessAttach);
    }
    // Undoes the constructor in reverse. The body runs before the members are destroyed, so the
    // trace no longer points at discard when discard goes.
    ~tAttachedLibrary() {
        nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessDetach);
        trace().setDestination(previous);
    }
    // A copy would detach and restore the destination a second time.
    tAttachedLibrary(const tAttachedLibrary&) = delete;
    tAttachedLibrary& operator=(const tAttachedLibrary&) = delete;

private:
    // Static, because the constructor calls it while the members are still being initialised.
    static nQVDORVAX_1_3::nQVBRIX000::tTrace& trace() {
        return nQVDORVAX_1_3::nQVBRIX000::getTrace();
    }
    // Must stay declared before previous: members are initialised in this order, and the
    // initialiser of previous hands out the address of discard.
    tDiscardDestination discard;
    nQVDORVAX_1_3::nQVBRIX000::iTraceDestination* previous;
};

// One refresh through the export; false when it failed.
bool refreshOnce() {
    // The braces zero the whole status, so code reads 0 unless the call writes something else;
    // structSize is filled in before the call.
    nQVBRIXS100_tStatus status{};
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    qvPeripheralModule_UpdateCache(&status);
    return status.code == 0;
}

// The same platform calls as a refresh, in the same order, and nothing
// else. The detail records stay until their paths are opened, as the
// library keeps the paths it found.
class tFloorScan {
public:
    // Reserves room for every module up front, so that growing the vector does not weigh on the
    // timed calls.
    explicit tFloorScan(int modules) { details.reserve(static_cast<std::size_t>(modules)); }

    // Works in two passes: the first walks the device set and collects one detail record per
    // device, the second opens each path and sends the three requests. The set stays open until
    // both are done.
    void operator()() {
        const auto& guid = nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
        // Drops the pointers of the call before, whose records its second pass already freed, and
        // keeps the reserved capacity.
        details.clear();
        nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(guid);
        nPlatform::tDeviceRecord device{};
        std::uint32_t required = 0;
        // One description buffer serves all devices and is replaced only when a read into it
        // fails. It starts null with size 0, so the first device is read twice: once to learn the
        // size, once for the text.
        void* description = nullptr;
        std::uint32_t descriptionSize = 0;
        for (std::uint32_t index = 0; nPlatform::enumerateDevice(set, index, &device); ++index) {
            if (!nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyDeviceDescription,
                                               description, descriptionSize, &required)) {
                nPlatform::freeLocal(description);
                description = nPlatform::allocateLocal(required + 1);
                descriptionSize = required;
                nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyDeviceDescription,
                                              description, descriptionSize, &required);
            }
            nPlatform::tInterfaceRecord interfaceRecord{};
            nPlatform::enumerateInterface(set, guid, index, &interfaceRecord);
            std::uint32_t detailSize = 0;
            // The first call passes no buffer and only asks for the size; the second fills a
            // buffer of that size. The hardware ids below are read the same way.
            nPlatform::readInterfaceDetail(set, interfaceRecord, nullptr, 0, &detailSize);
            void* detail = nPlatform::allocateHeap(detailSize);
            nPlatform::readInterfaceDetail(set, interfaceRecord, detail, detailSize, nullptr);
            nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyHardwareId, nullptr, 0,
                                          &required);
            void* hardwareIds = nPlatform::allocateLocal(required + 1);
            nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyHardwareId, hardwareIds,
                                          required, &required);
            nPlatform::freeLocal(hardwareIds);
            // The record now belongs to details and is released in the second pass with freeHeap,
            // the partner of allocateHeap.
            details.emplace_back(detail, detailSize);
        }
        nPlatform::freeLocal(description);
        for (const auto& [detail, detailSize] : details) {
            nPlatform::tHandle file =
                nPlatform::openDeviceFile(nPlatform::interfaceDetailPath(detail, detailSize));
            unsigned char identity[24];
            // 255 units of two bytes make the 510 bytes passed with each name request.
            char16_t names[2][255];
            std::uint32_t bytes = 0;
            // Each of the three requests has a zeroed record of its own, so no two share one.
            nPlatform::tOverlapped overlapped[3] = {};
            nPlatform::deviceIoControl(file, 0x226000, nullptr, 0, identity, 24, &bytes,
                                       &overlapped[0]);
            nPlatform::deviceIoControl(file, 0x226004, nullptr, 0, names[0], 510, &bytes,
                                       &overlapped[1]);
            nPlatform::deviceIoControl(file, 0x226008, nullptr, 0, names[1], 510, &bytes,
                                       &overlapped[2]);
            nPlatform::closeHandle(file);
            // Makes the buffers count as used, so the compiler cannot drop the work that fills
            // them.
            benchmark::DoNotOptimize(identity);
            benchmark::DoNotOptimize(names);
            nPlatform::freeHeap(detail);
        }
        nPlatform::destroyDeviceSet(set);
    }

private:
    std::vector<std::pair<void*, std::uint32_t>> details;
};

void refresh(benchmark::State& state) {
    buildChassis(static_cast<int>(state.range(0)));
    // Attached after the chassis is built and detached when the function returns, so neither step
    // falls in the timed loop.
    const tAttachedLibrary library;
    for (auto _ : state) {
        if (!refreshOnce()) {
            state.SkipWithError("the refresh failed");
        }
    }
}

// Does not attach the library, as the floor calls the platform directly.
void floorLoop(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    buildChassis(modules);
    tFloorScan floor(modules);
    for (auto _ : state) {
        floor();
    }
}

void refreshOverFloor(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    buildChassis(modules);
    const tAttachedLibrary library;
    bool failed = false;
    // The name is the key under which main looks the ratios up, so both must spell it alike. In
    // the lambda refreshOnce() stands before failed: the other way round, the first failure would
    // short-circuit the later rounds and time an empty call.
    nRoundRatios::runRounds(
        state, "refreshOverFloor/" + std::to_string(modules),
        [&failed] { failed = !refreshOnce() || failed; }, tFloorScan(modules));
    if (failed) {
        state.SkipWithError("a refresh failed");
    }
}

BENCHMARK(refresh)->Arg(1)->Arg(18)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(floorLoop)->Arg(1)->Arg(18)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Manual time is needed because runRounds reports the library's share of each round; the measured
// time of an iteration would include the floor's.
BENCHMARK(refreshOverFloor)
    ->Arg(1)
    ->Arg(18)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    // Must come before the reporter is built, since the reporter creates its display from the
    // command line's flags as it is constructed.
    benchmark::Initialize(&argc, argv);
    tMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These texts must match the Arg() sizes above. A size that the command line filtered out has
    // no ratios, and headline() then prints nothing for it.
    for (const char* modules : {"1", "18", "1000"}) {
        nRoundRatios::headline(std::string("refreshOverFloor/") + modules,
                               std::string("refresh of ") + modules +
                                   (modules == std::string("1") ? " module" : " modules") +
                                   " / floor");
    }
    benchmark::Shutdown();
}
