// SPDX-License-Identifier: MIT
// The chassis description reader on one module of many unknown fields, as a
// file someone generated wrongly holds them: 10,000, 80,000 and 900,000
// fields (the last about 11 MB), each read whole and refused at its first
// field, against the floor of building the same document tree without
// reading. Prints the time per field of each size and its ratio to the
// floor's: a reader linear in the file keeps that ratio steady (one that
// checked each name against every earlier one took 0.3 s, 12 s and more
// than 300 s).
#include "chassisFormat/tChassisDescription.h"
#include "chassisFormat/tJsonValue.h"
#include "tests/benchmarks/medianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const long kSizes[] = {10000, 80000, 900000};

std::string moduleWithUnknownFields(long fields) {
    std::string text = "{\"modules\": [{\"manufacturer\": \"ACME\", \"device\": \"X-1\", "
                       "\"identity\": \"12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a "
                       "01 00 00 00 00\"";
    for (long i = 0; i < fields; ++i) {
        text += ",\n  \"field" + std::to_string(i) + "\": " + std::to_string(i);
    }
    return text + "}]}\n";
}

void readUnknownFields(benchmark::State& state) {
    const std::string text = moduleWithUnknownFields(state.range(0));
    std::string error;
    for (auto _ : state) {
        nChassis::tChassisDescription chassis;
        error.clear();
        const bool read = nChassis::tChassisDescription::parse(text, "fields.json", chassis, error);
        benchmark::DoNotOptimize(read);
    }
    // The refusal names the first field, or the benchmark measured something else.
    if (error.find("field \"field0\": unknown field") == std::string::npos) {
        state.SkipWithError(("unexpected answer: " + error).c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["fields"] = static_cast<double>(state.range(0));
}

// The floor: the same document tree built without reading any text, one
// member per field as the reader files it. What grows faster than the
// number of fields here is the memory's (the tree takes about 150 bytes a
// field, so 900,000 fields outgrow the caches), not the reader's.
void buildTheTree(benchmark::State& state) {
    const long fields = state.range(0);
    for (auto _ : state) {
        nChassis::tJsonValue module;
        module.kind = nChassis::tJsonValue::tKind::object;
        for (long i = 0; i < fields; ++i) {
            module.members.emplace_back();
            module.members.back().first = "field" + std::to_string(i);
            module.members.back().second.kind = nChassis::tJsonValue::tKind::number;
            module.members.back().second.text = std::to_string(i);
        }
        benchmark::DoNotOptimize(module);
    }
    state.counters["fields"] = static_cast<double>(fields);
}

BENCHMARK(readUnknownFields)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(buildTheTree)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto perField = [&reporter](const char* benchmark, long size) {
        return reporter.timeOf(std::string(benchmark) + "/" + std::to_string(size)) /
               static_cast<double>(size);
    };
    const double smallest = perField("readUnknownFields", kSizes[0]);
    for (const long size : kSizes) {
        const double reader = perField("readUnknownFields", size);
        const double floor = perField("buildTheTree", size);
        if (smallest > 0 && floor > 0) {
            std::fprintf(stderr,
                         "%ld fields: %.3f us per field (%.2fx that at %ld), %.2fx the time of "
                         "building its tree\n",
                         size, reader * 1000, reader / smallest, kSizes[0], reader / floor);
        }
    }
    benchmark::Shutdown();
    return 0;
}
