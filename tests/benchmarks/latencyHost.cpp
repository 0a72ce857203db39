// SPDX-License-Identifier: MIT
// Readers never wait for a device, on the real DLL under Wine: after one
// whole refresh, while another on a second thread waits a second for the
// simulated module whose 0x226004 is "pending:1000"
// (tests/benchmarks/latencyChassis.json, installed by tools/benchmarks.sh),
// GetName, GetInformation and GetCount_NoCache are timed call by call against
// the directory the first left. Prints the median and the 99th percentile
// per export, against a target of 1 ms for the 99th percentile.
// usage: qvlatencyhost [CALLS]
#include "tests/host/loadedExports.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <windows.h>

namespace {

// The chassis: five modules of the pair; the fifth, found last, answers its
// manufacturer name after a second.
constexpr unsigned kModules = 5;
// Enough for the refresh to reach the fifth module, far less than a second.
constexpr DWORD kSettleMilliseconds = 150;
constexpr double kTargetP99Microseconds = 1000.0;

nQVBRIXS100_tStatus freshStatus() {
    nQVBRIXS100_tStatus status;
    std::memset(&status, 0, sizeof status);
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    return status;
}

unsigned countNoCache(const tQvExports& exports) {
    nQVBRIXS100_tStatus status = freshStatus();
    unsigned count = 0;
    exports.getCountNoCache("ACME", "X-1", &count, &status);
    return status.code == kStatusSuccess ? count : 0;
}

double microsecondsBetween(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    static const double ticksPerMicrosecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1e6;
    }();
    return static_cast<double>(end.QuadPart - start.QuadPart) / ticksPerMicrosecond;
}

struct tFigures {
    const char* exportName;
    double median;
    double p99;
    double max;
    bool failed;
};

// Times `calls` calls; a call that fails marks the figures failed.
template <class tCall>
tFigures measure(const char* exportName, int calls, tCall call) {
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(calls));
    bool failed = false;
    for (int i = 0; i < calls; ++i) {
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        QueryPerformanceCounter(&start);
        const int code = call();
        QueryPerformanceCounter(&end);
        samples.push_back(microsecondsBetween(start, end));
        failed = failed || code != kStatusSuccess;
    }
    std::sort(samples.begin(), samples.end());
    return {exportName, samples[samples.size() / 2], samples[(samples.size() * 99 + 99) / 100 - 1],
            samples.back(), failed};
}

} // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
    tQvExports exports{};
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    if (calls <= 0 || !nLoadedExports::findAll(library, exports)) {
        std::printf("usage: qvlatencyhost [CALLS], with qvdorvaxu.dll beside it\n");
        return 1;
    }
    nQVBRIXS100_tStatus first = freshStatus();
    exports.updateCache(&first);
    if (first.code != kStatusSuccess || countNoCache(exports) != kModules) {
        std::printf("the first refresh gave %d, or not the %u modules\n", first.code, kModules);
        return 1;
    }
    std::atomic<bool> finished{false};
    std::thread refresher([&] {
        nQVBRIXS100_tStatus status = freshStatus();
        exports.updateCache(&status);
        finished = true;
    });
    Sleep(kSettleMilliseconds);
    const bool stuckBefore = !finished;
    const tFigures figures[] = {
        measure("GetName", calls,
                [&] {
                    char name[38];
                    char resourceName[25];
                    return exports.getName("ACME", "X-1", 2, name, resourceName);
                }),
        measure("GetInformation", calls,
                [&] {
                    unsigned value = 0;
                    return exports.getInformation("3 0 0 0 #3", "", 100, &value);
                }),
        measure("GetCount_NoCache", calls,
                [&] {
                    nQVBRIXS100_tStatus status = freshStatus();
                    unsigned count = 0;
                    exports.getCountNoCache("ACME", "X-1", &count, &status);
                    return count == kModules ? status.code : kStatusSoftwareFault;
                }),
    };
    const bool stuckAfter = !finished;
    refresher.join();

    const char* host = sizeof(void*) == 8 ? "x64" : "x86";
    bool ok = stuckBefore && stuckAfter;
    if (!ok) {
        std::printf("%s host: the refresh was not stuck while the calls ran (%s)\n", host,
                    stuckBefore ? "it ended before they did" : "it never got stuck");
    }
    for (const tFigures& f : figures) {
        std::printf("%s host, %s while a refresh waits 1000 ms for a module: %d calls, median "
                    "%.1f us, p99 %.1f us, max %.1f us (target p99 < %.0f us: %s)%s\n",
                    host, f.exportName, calls, f.median, f.p99, f.max, kTargetP99Microseconds,
                    f.p99 < kTargetP99Microseconds ? "met" : "missed",
                    f.failed ? "; some calls FAILED" : "");
        ok = ok && !f.failed;
    }
    FreeLibrary(library);
    return ok ? 0 : 1;
}
