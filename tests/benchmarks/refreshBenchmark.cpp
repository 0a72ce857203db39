// SPDX-License-Identifier: MIT
// A refresh of 18 and of 1,000 simulated modules against the floor: a bare
// loop that makes the same platform calls in the same order with no library
// logic. Prints the ratio of their medians for each size.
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

// Times the library's cache refresh and a hand-written sequence of platform calls over the same
// simulated chassis. Both benchmarks call buildChassis before their timed loop; it resets the
// simulation, then gives each module a 24-byte identity and two UTF-16 names as answers to three
// control codes. Bytes 8 and 9 of the identity hold the index, low byte first, so module 999 gets
// 231 and 3, while byte 0 alone repeats after 256 modules. The main function runs both through one
// reporter, which keeps times by run name, and divides them per size.
void buildChassis(int modules) {
    nSimulation::reset();
    for (int i = 0; i < modules; ++i) {
        addModule(i);
        std::string identity(24, '\0');
        identity[0] = static_cast<char>(i % 256);
        identity[8] = static_cast<char>(i % 256);
        identity[9] = static_cast<char>(i / 256);
        nSimulation::setAnswer(modulePath(i), 0x226000, nSimulation::answerAtOnce(identity));
        nSimulation::setAnswer(modulePath(i), 0x226004, nSimulation::answerAtOnce(utf16("ACME")));
        nSimulation::setAnswer(modulePath(i), 0x226008, nSimulation::answerAtOnce(utf16("X-1")));
    }
}

// The trace destination is swapped before the attach call and put back after the detach call, so
// trace lines from either go to the discarding destination too. Both calls stay outside the timed
// loop, which therefore measures the refresh alone.
void refresh(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    buildChassis(modules);
    tDiscardDestination discard;
    auto& trace = nQVDORVAX_1_3::nQVBRIX000::getTrace();
    auto* previous = trace.setDestination(&discard);
    nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessAttach);
    for (auto _ : state) {
        // A fresh status for each pass keeps a code from an earlier pass out of the check below;
        // structSize has to be set before the call.
        nQVBRIXS100_tStatus status{};
        status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
        qvPeripheralModule_UpdateCache(&status);
        if (status.code != 0) {
            state.SkipWithError("the refresh failed");
        }
    }
    nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessDetach);
    trace.setDestination(previous);
}

// The same platform calls, in the same order, and nothing else.
void floorLoop(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    buildChassis(modules);
    const auto& guid = nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
    // The detail records stay until their paths are opened, as the
    // library keeps the paths it found.
    std::vector<std::pair<void*, std::uint32_t>> details;
    // Reserved before timing starts; clear() keeps the capacity, so adding one record per module
    // does not reallocate inside the loop.
    details.reserve(static_cast<std::size_t>(modules));
    for (auto _ : state) {
        details.clear();
        nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(guid);
        nPlatform::tDeviceRecord device{};
        std::uint32_t required = 0;
        // One description buffer serves the whole enumeration. It starts null with size 0 and is
        // replaced when a read fails, so later devices whose description fits cost one read
        // instead of two.
        void* description = nullptr;
        std::uint32_t descriptionSize = 0;
        for (std::uint32_t index = 0; nPlatform::enumerateDevice(set, index, &device); ++index) {
            if (!nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyDeviceDescription,
                                               description, descriptionSize, &required)) {
                nPlatform::freeLocal(description);
                // The buffer gets one byte more than the size that is recorded and passed on: if
                // 40 bytes are required, 41 are allocated and 40 are offered.
                description = nPlatform::allocateLocal(required + 1);
                descriptionSize = required;
                nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyDeviceDescription,
                                              description, descriptionSize, &required);
            }
            nPlatform::tInterfaceRecord interfaceRecord{};
            // The device index also selects the interface, which pairs the two correctly as long
            // as each device has one interface in the set, in the same order.
            nPlatform::enumerateInterface(set, guid, index, &interfaceRecord);
            std::uint32_t detailSize = 0;
            // The call with no buffer asks for the size, and the second one fills a heap block of
            // exactly that size. The hardware IDs below follow the same two steps.
            nPlatform::readInterfaceDetail(set, interfaceRecord, nullptr, 0, &detailSize);
            void* detail = nPlatform::allocateHeap(detailSize);
            nPlatform::readInterfaceDetail(set, interfaceRecord, detail, detailSize, nullptr);
            nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyHardwareId, nullptr, 0,
                                          &required);
            void* hardwareIds = nPlatform::allocateLocal(required + 1);
            nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyHardwareId, hardwareIds,
                                          required, &required);
            nPlatform::freeLocal(hardwareIds);
            // The vector holds plain pointers, so clear() frees nothing; the second loop owns each
            // block and frees it once its file is closed.
            details.emplace_back(detail, detailSize);
        }
        nPlatform::freeLocal(description);
        for (const auto& [detail, detailSize] : details) {
            nPlatform::tHandle file =
                nPlatform::openDeviceFile(nPlatform::interfaceDetailPath(detail, detailSize));
            unsigned char identity[24];
            char16_t names[2][255];
            std::uint32_t bytes = 0;
            // Each of the three requests gets its own zeroed record. The name buffers hold 255
            // UTF-16 units, hence the 510 bytes passed as their size.
            nPlatform::tOverlapped overlapped[3] = {};
            nPlatform::deviceIoControl(file, 0x226000, nullptr, 0, identity, 24, &bytes,
                                       &overlapped[0]);
            nPlatform::deviceIoControl(file, 0x226004, nullptr, 0, names[0], 510, &bytes,
                                       &overlapped[1]);
            nPlatform::deviceIoControl(file, 0x226008, nullptr, 0, names[1], 510, &bytes,
                                       &overlapped[2]);
            nPlatform::closeHandle(file);
            // Nothing reads the answers, so these calls keep the compiler from treating the
            // buffers as unused.
            benchmark::DoNotOptimize(identity);
            benchmark::DoNotOptimize(names);
            nPlatform::freeHeap(detail);
        }
        nPlatform::destroyDeviceSet(set);
    }
}

// Both benchmarks need the same sizes and the same unit: main pairs them by size, and the reporter
// keeps adjusted times, which are expressed in the unit chosen here.
BENCHMARK(refresh)->Arg(18)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(floorLoop)->Arg(18)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* modules : {"18", "1000"}) {
        // The name must match what the library builds from function and argument, such as
        // refresh/18. A floor run left out by a filter yields 0, and the check below then skips
        // the division.
        const double library = reporter.timeOf(std::string("refresh/") + modules);
        const double floor = reporter.timeOf(std::string("floorLoop/") + modules);
        if (floor > 0) {
            std::fprintf(stderr, "refresh of %s modules / floor: %.2fx\n", modules,
                         library / floor);
        }
    }
    benchmark::Shutdown();
}
