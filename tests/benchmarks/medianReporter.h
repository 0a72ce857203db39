// SPDX-License-Identifier: MIT
// The display reporter that the command line chooses (--benchmark_format,
// --benchmark_color), given every run, and the real time of each run or of
// its median kept by name, for the ratios a benchmark prints after its runs.
// The ratios go to standard error, so that standard output holds the
// reporter's output alone (JSON with --benchmark_format=json).
#ifndef QVDORVAXU_TESTS_BENCHMARKS_MEDIANREPORTER_H
#define QVDORVAXU_TESTS_BENCHMARKS_MEDIANREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class tMedianReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name.empty() || run.aggregate_name == "median") {
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        display->ReportRuns(runs);
    }
    void Finalize() override { display->Finalize(); }

    // The run's median (its time, without repetitions); 0 when it did not run.
    double timeOf(const std::string& runName) const {
        const auto found = times.find(runName);
        return found == times.end() ? 0 : found->second;
    }

private:
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
    std::map<std::string, double> times;
};

#endif
