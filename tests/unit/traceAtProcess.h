// SPDX-License-Identifier: MIT
// Points the process-wide trace at a capturing destination for one test.
#ifndef QVDORVAXU_TESTS_UNIT_TRACEATPROCESS_H
#define QVDORVAXU_TESTS_UNIT_TRACEATPROCESS_H

#include "tests/unit/captureDestination.h"
#include "tests/unit/simulatedTest.h"
#include "trace/tTrace.h"

#include <string>

class tProcessTraceTest : public tSimulatedTest {
protected:
    tCaptureDestination capture;

    void SetUp() override {
        tSimulatedTest::SetUp();
        previous = nQVDORVAX_1_3::nQVBRIX000::getTrace().setDestination(&capture);
        capture.takePieces();
    }
    void TearDown() override { nQVDORVAX_1_3::nQVBRIX000::getTrace().setDestination(previous); }

    // Splits captured lines into (prefix, message) at the prefix's "] ".
    static std::string messageOf(const std::string& line) {
        const std::size_t end = line.find("] ");
        return end == std::string::npos ? line : line.substr(end + 2);
    }

private:
    nQVDORVAX_1_3::nQVBRIX000::iTraceDestination* previous = nullptr;
};

// The prefix a line gets with the initial switches.
inline std::string expectedPrefix(const std::string& fileName, std::uint32_t lineNumber) {
    std::string prefix = "[qvdorvaxu--" + std::to_string(lineNumber) + "--" + fileName;
    prefix.resize(49, '-');
    return prefix + "] ";
}

#endif
