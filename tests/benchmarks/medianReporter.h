// SPDX-License-Identifier: MIT
// What the native benchmarks share: the display reporter that the command
// line chooses (--benchmark_format, --benchmark_color), given every run, and
// the ratios of the library's work to its floor's.
//
// A ratio is taken within a round: a round times one call of the library's
// work and one of its floor's, back to back, the order turning from round to
// round, so that a load on the machine weighs on both alike. The headline is
// the median of the rounds' ratios with their middle half and range, never a
// ratio of two medians taken in different rounds. A floor does a subset of
// the library's work, so the library cannot be faster than it: a median
// below 1 is reported as noise, not as a result. The ratios go to standard
// error, so that standard output holds the reporter's output alone (JSON
// with --benchmark_format=json).
#ifndef QVDORVAXU_TESTS_BENCHMARKS_MEDIANREPORTER_H
#define QVDORVAXU_TESTS_BENCHMARKS_MEDIANREPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class tMedianReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override { display->ReportRuns(runs); }
    void Finalize() override { display->Finalize(); }

private:
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
};

namespace nRoundRatios {

// The ratios of every round so far, by the benchmark's name.
inline std::map<std::string, std::vector<double>>& allRatios() {
    static std::map<std::string, std::vector<double>> ratios;
    return ratios;
}

// The value a fraction of the way up the sorted values, by nearest rank.
inline double quantile(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) +
                                           0.5)];
}

struct tSummary {
    std::size_t rounds = 0;
    double median = 0;
    double firstQuartile = 0;
    double thirdQuartile = 0;
    double least = 0;
    double most = 0;
};

inline tSummary summaryOf(std::vector<double> ratios) {
    tSummary summary;
    if (ratios.empty()) {
        return summary;
    }
    std::sort(ratios.begin(), ratios.end());
    summary.rounds = ratios.size();
    summary.median = quantile(ratios, 0.5);
    summary.firstQuartile = quantile(ratios, 0.25);
    summary.thirdQuartile = quantile(ratios, 0.75);
    summary.least = ratios.front();
    summary.most = ratios.back();
    return summary;
}

template <class tWork>
double secondsOf(tWork& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        work();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The benchmark's iterations as rounds of `calls` calls of `library` and as
// many of `floor` (more than one for work so short that reading the clock
// would weigh on it). Its time is the library's in the round (register it
// with UseManualTime()); its counters hold the calls a round makes, this
// run's median ratio, quartiles and range, and whether the median is noise.
// Every round's ratio is also kept under `name` for headline().
template <class tLibrary, class tFloor>
void runRounds(benchmark::State& state, const std::string& name, tLibrary library, tFloor floor,
               int calls = 1) {
    std::vector<double> ratios;
    bool libraryFirst = true;
    for (auto _ : state) {
        double libraryTime;
        double floorTime;
        if (libraryFirst) {
            libraryTime = secondsOf(library, calls);
            floorTime = secondsOf(floor, calls);
        } else {
            floorTime = secondsOf(floor, calls);
            libraryTime = secondsOf(library, calls);
        }
        libraryFirst = !libraryFirst;
        state.SetIterationTime(libraryTime);
        ratios.push_back(libraryTime / floorTime);
    }
    std::vector<double>& kept = allRatios()[name];
    kept.insert(kept.end(), ratios.begin(), ratios.end());
    const tSummary summary = summaryOf(ratios);
    state.counters["calls_per_round"] = calls;
    state.counters["ratio_median"] = summary.median;
    state.counters["ratio_q1"] = summary.firstQuartile;
    state.counters["ratio_q3"] = summary.thirdQuartile;
    state.counters["ratio_min"] = summary.least;
    state.counters["ratio_max"] = summary.most;
    state.counters["noise"] = summary.median < 1 ? 1 : 0;
}

// The headline of every round kept under `name` (all runs of its
// benchmark), on standard error: "WHAT: 1.23x, the median of N rounds'
// ratios (middle half 1.20-1.26x, range 1.01-1.90x)", with the median
// called noise below 1.
inline void headline(const std::string& name, const std::string& what) {
    const auto found = allRatios().find(name);
    if (found == allRatios().end() || found->second.empty()) {
        return;
    }
    const tSummary s = summaryOf(found->second);
    std::fprintf(stderr,
                 "%s: %.3fx, the median of %zu rounds' ratios (middle half %.3f-%.3fx, range "
                 "%.3f-%.3fx)%s\n",
                 what.c_str(), s.median, s.rounds, s.firstQuartile, s.thirdQuartile, s.least,
                 s.most,
                 s.median < 1 ? "; below 1: noise, as the floor does a subset of the library's "
                                "work"
                              : "");
}

} // namespace nRoundRatios

#endif
