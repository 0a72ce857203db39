// SPDX-License-Identifier: MIT
// The cost of one typical trace line against the least work that produces
// the same text: snprintf of the whole line into a buffer and one call to
// the destination. traceLine/0 runs without the line lock, traceLine/1 with
// it, as the process-wide trace does; traceLineOverSnprintf times the locked
// line and the snprintf line in rounds of one each and prints the median of
// the rounds' ratios (medianReporter.h).
#include "tests/benchmarks/discardDestination.h"
#include "tests/benchmarks/medianReporter.h"
#include "trace/tTrace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using nQVDORVAX_1_3::nQVBRIX000::tTrace;

namespace {

// A line takes a few hundred nanoseconds: a round times this many of each.
constexpr int kLinesPerRound = 1000;

const char* kPath = "\\\\?\\root#qvsim#0000#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";

// One trace line, as the device finder writes it.
void writeLine(tTrace& trace) {
    trace.beginLine("qvdorvaxu", 477, "protons/driver/win32U/tDeviceFinder.cpp", 105, 0)
        .tracef("Device found: %s", kPath)
        .endLine();
}

// The same text: prefix padded to 49 characters, "] ", the message.
void writeSnprintfLine(tDiscardDestination& discard) {
    char line[1024];
    std::snprintf(line, sizeof line, "[%s--%u--%s%.*s] Device found: %s\n", "qvdorvaxu", 477u,
                  "tDeviceFinder.cpp", 49 - 34, "-------------------------------", kPath);
    discard.write(line);
}

void traceLine(benchmark::State& state) {
    tDiscardDestination discard;
    tTrace trace(&discard);
    if (state.range(0) != 0) {
        trace.enableLocking(); // as the process-wide trace runs
    }
    for (auto _ : state) {
        writeLine(trace);
    }
}

void snprintfLine(benchmark::State& state) {
    tDiscardDestination discard;
    for (auto _ : state) {
        writeSnprintfLine(discard);
    }
}

void traceLineOverSnprintf(benchmark::State& state) {
    tDiscardDestination discard;
    tTrace trace(&discard);
    trace.enableLocking();
    nRoundRatios::runRounds(
        state, "traceLineOverSnprintf", [&trace] { writeLine(trace); },
        [&discard] { writeSnprintfLine(discard); }, kLinesPerRound);
}

BENCHMARK(traceLine)->Arg(0)->Arg(1);
BENCHMARK(snprintfLine);
BENCHMARK(traceLineOverSnprintf)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    nRoundRatios::headline("traceLineOverSnprintf", "trace line (locked) / (snprintf + one write)");
    benchmark::Shutdown();
}
