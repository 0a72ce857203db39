// SPDX-License-Identifier: MIT
// A host program that runs the real DLL out of memory, over a simulated
// chassis of three modules (one of them pends). The DLL's own allocations
// (tests/endToEnd/allocationHooks.h) fail at each allocation of a call in
// turn, then all of them, on one thread and then on eight threads at once.
// Every call returns kStatusMemoryFull, or its answer when it needed no
// memory; the next call without failures answers right (a cache mutex left
// abandoned would make it kStatusWaitFailed); every thread ends its run; and
// the DLL frees every block it allocated. On eight threads the refreshes
// run, whose answers are their own; lookups meanwhile read whatever refresh
// published last, a failed one too, so they are checked once the threads
// are done.
//
// The last line, "every call answered", is written only when the whole run
// passed: a DLL that ends its host (as one that throws C++ exceptions did,
// at times with exit code 0) never writes it, and the test expects it.
#include "tests/endToEnd/allocationHooks.h"
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/loadedExports.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace {

using nAllocationHooks::tPlan;

constexpr int kThreads = 8;

// One call of an export, the answer it gives when it gets memory, and the
// one when it does not (no output written).
struct tCall {
    const char* name;
    bool refreshes;
    std::function<std::string(const tQvExports&)> run; // its answer, as text
    std::string answer;
    std::string outOfMemory;
};

std::string code(int value) {
    return "status " + std::to_string(value);
}

const std::string kModuleName = "1234 ab f00 ffff #1";

const std::vector<tCall>& allCalls() {
    static const std::vector<tCall> calls = {
        {"GetCount", true,
         [](const tQvExports& exports) {
             unsigned int count = 0xDEAD;
             const int status = exports.getCount("ACME", "X-1", &count);
             return code(status) + " count " + std::to_string(count);
         },
         code(kStatusSuccess) + " count 3", code(kStatusMemoryFull) + " count 57005"},
        {"UpdateCache", true,
         [](const tQvExports& exports) {
             nQVBRIXS100_tStatus status{};
             status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
             exports.updateCache(&status);
             return code(status.code);
         },
         code(kStatusSuccess), code(kStatusMemoryFull)},
        {"GetName", false,
         [](const tQvExports& exports) {
             char name[38] = "";
             char resourceName[25] = "";
             const int status = exports.getName("acme", "x-1", 1, name, resourceName);
             return code(status) + " " + name + " " + resourceName;
         },
         code(kStatusSuccess) + " " + kModuleName + " PXI0::1-13.2::INSTR",
         code(kStatusMemoryFull) + "  "},
        {"GetInformation", false,
         [](const tQvExports& exports) {
             unsigned int bus = 0xDEAD;
             const int status =
                 exports.getInformation(kModuleName.c_str(), "", QVDORVAXU_PROPERTY_BUS, &bus);
             return code(status) + " bus " + std::to_string(bus);
         },
         code(kStatusSuccess) + " bus 1", code(kStatusMemoryFull) + " bus 57005"},
        {"GetCount_NoCache", false,
         [](const tQvExports& exports) {
             nQVBRIXS100_tStatus status{};
             status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
             unsigned int count = 0xDEAD;
             exports.getCountNoCache("ACME", "X-1", &count, &status);
             return code(status.code) + " count " + std::to_string(count);
         },
         code(kStatusSuccess) + " count 3", code(kStatusMemoryFull) + " count 57005"},
    };
    return calls;
}

// What one thread's run found.
struct tRun {
    std::vector<std::string> faults;
    long failed = 0; // allocations made to fail
};

// Runs each call with the thread's allocations failing at each point in
// turn, then at all, each such call followed by one that may allocate.
tRun failEveryAllocation(const tQvExports& exports, bool refreshesOnly) {
    tRun run;
    tPlan plan;
    nAllocationHooks::setThreadPlan(&plan);
    for (const tCall& call : allCalls()) {
        if (refreshesOnly && !call.refreshes) {
            continue;
        }
        const auto expect = [&](const std::string& answer, const std::string& wanted,
                                const std::string& how) {
            if (answer != wanted) {
                run.faults.push_back(std::string(call.name) + " " + how + ": " + answer + ", not " +
                                     wanted);
            }
        };
        const auto runFailing = [&](const tPlan& failing, const std::string& how) {
            plan = failing;
            const std::string answer = call.run(exports);
            const long failed = plan.failed;
            run.failed += failed;
            plan = tPlan{};
            expect(answer, failed > 0 ? call.outOfMemory : call.answer, how);
            expect(call.run(exports), call.answer, "after a call " + how);
        };
        plan = tPlan{};
        expect(call.run(exports), call.answer, "counting its allocations");
        const long points = plan.made;
        for (long point = 1; point <= points; ++point) {
            tPlan failing;
            failing.failAt = point;
            runFailing(failing, "with allocation " + std::to_string(point) + " of " +
                                    std::to_string(points) + " failing");
        }
        tPlan failingAll;
        failingAll.failAll = true;
        runFailing(failingAll, "with every allocation failing");
    }
    nAllocationHooks::setThreadPlan(nullptr);
    return run;
}

bool report(const char* phase, const tRun& run) {
    for (const std::string& fault : run.faults) {
        std::printf("FAILED (%s): %s\n", phase, fault.c_str());
    }
    if (run.failed == 0) {
        std::printf("FAILED (%s): no allocation was made to fail\n", phase);
    }
    return run.faults.empty() && run.failed > 0;
}

std::string chassis() {
    using nSimulatedChassis::identity;
    using nSimulatedChassis::module;
    return module("ACME", "X-1", identity(1, 1)) + ", " +
           module("ACME", "X-1", identity(2, 2), "\"0x226004\": \"pending:0\"") + ", " +
           module("ACME", "X-1", identity(3, 3));
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    tQvExports exports{};
    if (!nLoadedExports::findAll(library, exports)) {
        std::printf("FAILED: qvdorvaxu.dll with its five exports (error %lu)\n", GetLastError());
        return 1;
    }
    if (nSimulatedChassis::install(chassis()) != 0) {
        std::printf("FAILED: qvsim-setup install\n");
        return 1;
    }
    const nAllocationHooks::tAllocationHooks hooks(library);
    std::printf("replaced in the DLL's imports: %s\n", hooks.replaced().c_str());
    bool passed = true;
    for (const char* own : {"HeapAlloc", "HeapFree", "LocalAlloc", "LocalFree"}) {
        if (hooks.replaced().find(own) == std::string::npos) {
            std::printf("FAILED: %s is not among the DLL's imports\n", own);
            passed = false;
        }
    }
    // From here on the directory holds blocks allocated through the hooks.
    for (const tCall& call : allCalls()) {
        if (call.run(exports) != call.answer) {
            std::printf("FAILED: %s does not answer %s\n", call.name, call.answer.c_str());
            return 1;
        }
    }
    const long heldByTheDirectory = nAllocationHooks::liveBlocks();

    const tRun alone = failEveryAllocation(exports, false);
    passed = report("one thread", alone) && passed;
    if (nAllocationHooks::liveBlocks() != heldByTheDirectory) {
        std::printf("FAILED (one thread): %ld blocks left behind\n",
                    nAllocationHooks::liveBlocks() - heldByTheDirectory);
        passed = false;
    }

    std::vector<tRun> runs(kThreads);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (tRun& run : runs) {
        threads.emplace_back([&exports, &run, &finished] {
            run = failEveryAllocation(exports, true);
            ++finished;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (finished != kThreads) {
        std::printf("FAILED (eight threads): %d of %d threads ended their run\n", finished.load(),
                    kThreads);
        passed = false;
    }
    std::string perThread;
    for (const tRun& run : runs) {
        passed = report("eight threads", run) && passed;
        perThread += " " + std::to_string(run.failed);
    }
    for (const tCall& call : allCalls()) {
        const std::string answer = call.run(exports);
        if (answer != call.answer) {
            std::printf("FAILED (after eight threads): %s: %s, not %s\n", call.name, answer.c_str(),
                        call.answer.c_str());
            passed = false;
        }
    }
    if (nAllocationHooks::liveBlocks() != heldByTheDirectory) {
        std::printf("FAILED (eight threads): %ld blocks left behind\n",
                    nAllocationHooks::liveBlocks() - heldByTheDirectory);
        passed = false;
    }
    std::printf("allocations failed: %ld on one thread; on eight threads at once:%s\n",
                alone.failed, perThread.c_str());
    if (!passed) {
        return 1;
    }
    std::printf("every call answered\n");
    return 0;
}
