// SPDX-License-Identifier: MIT
// The C++ runtime under Wine, with its per-thread exception records taken
// from the library's thread-local storage slot (the DLL's own definitions
// of __cxa_get_globals): throwing, catching, rethrowing and unwinding on
// several threads at once.
#include "quarks/exceptionGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::releaseThreadExceptionGlobals;
using nQVDORVAX_1_3::nQVBRIX000::threadExceptionGlobals;

extern "C" void* __cxa_get_globals() noexcept;

namespace {

// Counts, from a destructor, the exceptions in flight while it runs.
struct tUnwindWitness {
    int* seen;
    ~tUnwindWitness() { *seen = std::uncaught_exceptions(); }
};

// One thread's run of throws, nested catches and rethrows; false on any
// surprise.
bool exerciseExceptions(int round) {
    if (__cxa_get_globals() != threadExceptionGlobals()) {
        return false; // the runtime does not take our record
    }
    int inFlight = -1;
    try {
        const tUnwindWitness witness{&inFlight};
        throw std::runtime_error("round " + std::to_string(round));
    } catch (const std::runtime_error& error) {
        // The record names the exception being handled.
        if (threadExceptionGlobals()->caughtExceptions == nullptr || inFlight != 1 ||
            std::string(error.what()) != "round " + std::to_string(round)) {
            return false;
        }
        try {
            try {
                throw round;
            } catch (int) {
                throw; // rethrown from within a handler
            }
        } catch (int value) {
            if (value != round) {
                return false;
            }
        }
    }
    // Nothing is being handled any more.
    return threadExceptionGlobals()->caughtExceptions == nullptr &&
           threadExceptionGlobals()->uncaughtExceptions == 0 && std::uncaught_exceptions() == 0;
}

} // namespace

TEST(CxxRuntimeExceptions, throwCatchAndRethrowUseTheLibrarysRecord) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(exerciseExceptions(round)) << round;
    }
    // An exception caught on one thread is rethrown on another.
    std::exception_ptr caught;
    try {
        throw std::logic_error("crossing");
    } catch (...) {
        caught = std::current_exception();
    }
    std::string message;
    std::thread([&] {
        try {
            std::rethrow_exception(caught);
        } catch (const std::logic_error& error) {
            message = error.what();
        }
        releaseThreadExceptionGlobals();
    }).join();
    EXPECT_EQ(message, "crossing");
}

// More threads than the pool has records, throwing at once, then as many
// again reusing the records given back.
TEST(CxxRuntimeExceptions, threadsThrowingAtOnceKeepTheirOwnRecords) {
    std::atomic<int> failures{0};
    for (int wave = 0; wave < 2; ++wave) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 12; ++i) {
            threads.emplace_back([&, i] {
                for (int round = 0; round < 200; ++round) {
                    if (!exerciseExceptions(i * 1000 + round)) {
                        ++failures;
                    }
                }
                releaseThreadExceptionGlobals(); // as the DLL's thread detach does
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(failures.load(), 0);
}
