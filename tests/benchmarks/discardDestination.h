// SPDX-License-Identifier: MIT
// A trace destination that takes every piece and keeps none, so that a
// benchmark measures the library rather than where its lines go.
#ifndef QVDORVAXU_TESTS_BENCHMARKS_DISCARDDESTINATION_H
#define QVDORVAXU_TESTS_BENCHMARKS_DISCARDDESTINATION_H

#include "trace/iTraceDestination.h"

#include <benchmark/benchmark.h>

#include <cstdint>

class tDiscardDestination final : public nQVDORVAX_1_3::nQVBRIX000::iTraceDestination {
public:
    iTraceDestination& writeCount(const char*, std::uint32_t) noexcept override { return *this; }
    iTraceDestination& write(const char* text) noexcept override {
        benchmark::DoNotOptimize(text);
        return *this;
    }
    void configure(std::int32_t, std::int32_t) noexcept override {}
    char* getOptions(char*, std::uint32_t, std::uint32_t*) noexcept override { return nullptr; }
    bool activate() noexcept override { return true; }
    void deactivate() noexcept override {}
    const char* getName() noexcept override { return "discard"; }
};

#endif
