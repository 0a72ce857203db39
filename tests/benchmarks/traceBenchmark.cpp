// SPDX-License-Identifier: MIT
// The cost of one typical trace line against the least work that produces
// the same text: snprintf of the whole line into a buffer and one call to
// the destination. Prints the ratio (of the medians with repetitions).
// traceLine/0 runs without the line lock, traceLine/1 with it, as the
// process-wide trace does.
#include "tests/benchmarks/discardDestination.h"
#include "tests/benchmarks/medianReporter.h"
#include "trace/tTrace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using nQVDORVAX_1_3::nQVBRIX000::tTrace;

namespace {

const char* kPath = "\\\\?\\root#qvsim#0000#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";

void traceLine(benchmark::State& state) {
    tDiscardDestination discard;
    tTrace trace(&discard);
    if (state.range(0) != 0) {
        trace.enableLocking(); // as the process-wide trace runs
    }
    for (auto _ : state) {
        trace.beginLine("qvdorvaxu", 477, "protons/driver/win32U/tDeviceFinder.cpp", 105, 0)
            .tracef("Device found: %s", kPath)
            .endLine();
    }
}

void snprintfLine(benchmark::State& state) {
    tDiscardDestination discard;
    char line[1024];
    for (auto _ : state) {
        // The same text: prefix padded to 49 characters, "] ", the message.
        std::snprintf(line, sizeof line, "[%s--%u--%s%.*s] Device found: %s\n", "qvdorvaxu", 477u,
                      "tDeviceFinder.cpp", 49 - 34, "-------------------------------", kPath);
        discard.write(line);
    }
}

BENCHMARK(traceLine)->Arg(0)->Arg(1);
BENCHMARK(snprintfLine);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.timeOf("snprintfLine");
    if (baseline > 0) {
        std::fprintf(stderr, "trace line (locked) / (snprintf + one write): %.2fx\n",
                     reporter.timeOf("traceLine/1") / baseline);
    }
    benchmark::Shutdown();
}
