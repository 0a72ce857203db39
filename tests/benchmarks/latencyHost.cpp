// SPDX-License-Identifier: MIT
// Readers never wait for a device, on the real DLL under Wine: after one
// whole refresh, while another on a second thread waits a second for the
// simulated module whose 0x226004 is "pending:1000"
// (tests/benchmarks/latencyChassis.json, installed by tools/benchmarks.sh),
// GetName, GetInformation and GetCount_NoCache are timed call by call against
// the directory the first left, the three in turn, the order turning from
// call to call. Prints the median and the 99th percentile per export, against
// a target of 1 ms for the 99th percentile.
// usage: qvlatencyhost [--json FILE] [CALLS]
//   --json FILE  also write the figures to FILE (benchmarkJson.h)
// Exit codes: 0 measured, 1 a call failed or the refresh was not held, 2 bad
// usage, no qvdorvaxu.dll beside it, or FILE cannot be written.
#include "tests/benchmarks/benchmarkJson.h"
#include "tests/host/loadedExports.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
    double mean;
    double median;
    double p99;
    double max;
    bool failed;
};

constexpr int kExports = 3;

// Times `calls` calls of each export, one of each in turn; a call that fails
// marks its export's figures failed.
template <class tCalls>
std::vector<tFigures> measure(const char* const (&exportNames)[kExports], int calls,
                              tCalls&& callExport) {
    std::vector<double> samples[kExports];
    bool failed[kExports] = {};
    for (int i = 0; i < calls; ++i) {
        for (int turn = 0; turn < kExports; ++turn) {
            const int which = (turn + i) % kExports;
            LARGE_INTEGER start;
            LARGE_INTEGER end;
            QueryPerformanceCounter(&start);
            const int code = callExport(which);
            QueryPerformanceCounter(&end);
            samples[which].push_back(microsecondsBetween(start, end));
            failed[which] = failed[which] || code != kStatusSuccess;
        }
    }
    std::vector<tFigures> figures;
    for (int which = 0; which < kExports; ++which) {
        std::vector<double>& sorted = samples[which];
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double sample : sorted) {
            sum += sample;
        }
        figures.push_back({exportNames[which], sum / static_cast<double>(sorted.size()),
                           sorted[sorted.size() / 2], sorted[(sorted.size() * 99 + 99) / 100 - 1],
                           sorted.back(), failed[which]});
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: qvlatencyhost [--json FILE] [CALLS]\n";
    const char* jsonPath = nullptr;
    if (!qvTakeOptions(&argc, &argv, kUsage, &jsonPath)) {
        return 0;
    }
    const int calls = argc == 2 ? std::atoi(argv[1]) : 1000;
    if (argc > 2 || calls <= 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    tQvExports exports{};
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    if (!nLoadedExports::findAll(library, exports)) {
        std::fprintf(stderr, "qvlatencyhost: no qvdorvaxu.dll with its exports beside it\n");
        return 2;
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
    static const char* const kExportNames[kExports] = {"GetName", "GetInformation",
                                                       "GetCount_NoCache"};
    const std::vector<tFigures> figures = measure(kExportNames, calls, [&](int which) {
        if (which == 0) {
            char name[38];
            char resourceName[25];
            return exports.getName("ACME", "X-1", 2, name, resourceName);
        }
        if (which == 1) {
            unsigned value = 0;
            return exports.getInformation("3 0 0 0 #3", "", QVDORVAXU_PROPERTY_BUS, &value);
        }
        nQVBRIXS100_tStatus status = freshStatus();
        unsigned count = 0;
        exports.getCountNoCache("ACME", "X-1", &count, &status);
        return count == kModules ? status.code : kStatusSoftwareFault;
    });
    const bool stuckAfter = !finished;
    refresher.join();

    const char* host = sizeof(void*) == 8 ? "x64" : "x86";
    bool ok = stuckBefore && stuckAfter;
    if (!ok) {
        std::printf("%s host: the refresh was not stuck while the calls ran (%s)\n", host,
                    stuckBefore ? "it ended before they did" : "it never got stuck");
    }
    tQvJson json;
    if (!qvBeginJson(&json, jsonPath, "qvlatencyhost")) {
        std::fprintf(stderr, "qvlatencyhost: cannot write %s\n", jsonPath);
        return 2;
    }
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const tFigures& f = figures[i];
        std::printf("%s host, %s while a refresh waits 1000 ms for a module: %d calls, median "
                    "%.1f us, p99 %.1f us, max %.1f us (target p99 < %.0f us: %s)%s\n",
                    host, f.exportName, calls, f.median, f.p99, f.max, kTargetP99Microseconds,
                    f.p99 < kTargetP99Microseconds ? "met" : "missed",
                    f.failed ? "; some calls FAILED" : "");
        // As the native latency benchmark writes it: the mean time per call,
        // and the median, 99th percentile and maximum as counters.
        const std::string name = std::string("latency/") + f.exportName;
        qvJsonIteration(&json, name.c_str(), static_cast<int>(i), 1, 0, calls, f.mean, "us",
                        "\"median_us\": %.3f, \"p99_us\": %.3f, \"max_us\": %.3f, "
                        "\"error_occurred\": %s",
                        f.median, f.p99, f.max, f.failed ? "true" : "false");
        ok = ok && !f.failed;
    }
    FreeLibrary(library);
    if (!qvEndJson(&json)) {
        std::fprintf(stderr, "qvlatencyhost: cannot write %s\n", jsonPath);
        return 2;
    }
    return ok ? 0 : 1;
}
