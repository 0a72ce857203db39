// SPDX-License-Identifier: MIT
// A trace destination that keeps every piece it is handed, for tests.
#ifndef QVDORVAXU_TESTS_UNIT_CAPTUREDESTINATION_H
#define QVDORVAXU_TESTS_UNIT_CAPTUREDESTINATION_H

#include "trace/iTraceDestination.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Collects trace output in memory so a test can compare it. Both write calls end in one stored
// piece per call, and the take calls move the pieces out, leaving the store empty for the next
// check. One mutex guards the pieces, so tracing threads and the test may overlap; the counters
// are public and read without it.
class tCaptureDestination : public nQVDORVAX_1_3::nQVBRIX000::iTraceDestination {
public:
    explicit tCaptureDestination(const char* destinationName = "capture", bool accepts = true)
        : name(destinationName), acceptsActivation(accepts) {}

    tCaptureDestination& writeCount(const char* text, std::uint32_t count) noexcept override {
        // The text need not end in a NUL within count: for "abc" and 2, "ab" is stored.
        return write(std::string(text, strnlen(text, count)).c_str());
    }
    tCaptureDestination& write(const char* text) noexcept override {
        std::lock_guard<std::mutex> hold(lock);
        pieces.emplace_back(text);
        return *this;
    }
    void configure(std::int32_t, std::int32_t) noexcept override {}
    char* getOptions(char*, std::uint32_t, std::uint32_t*) noexcept override { return nullptr; }
    bool activate() noexcept override {
        ++activations;
        return acceptsActivation;
    }
    void deactivate() noexcept override {
        std::lock_guard<std::mutex> hold(lock);
        ++deactivations;
        // A later larger number of pieces shows that something was written after deactivation.
        piecesAtDeactivation = pieces.size();
    }
    const char* getName() noexcept override { return name; }

    std::vector<std::string> takePieces() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> taken;
        taken.swap(pieces);
        return taken;
    }
    std::string takeText() {
        std::string text;
        for (const std::string& piece : takePieces()) {
            text += piece;
        }
        return text;
    }

    int activations = 0;
    int deactivations = 0;
    std::size_t piecesAtDeactivation = 0;

private:
    std::mutex lock;
    std::vector<std::string> pieces;
    const char* name;
    bool acceptsActivation;
};

#endif
