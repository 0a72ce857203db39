// SPDX-License-Identifier: MIT
// Fixture for tests against the simulated machine: each test starts on a
// machine with nothing injected and nothing captured.
#ifndef QVDORVAXU_TESTS_UNIT_SIMULATEDTEST_H
#define QVDORVAXU_TESTS_UNIT_SIMULATEDTEST_H

#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "tests/unit/failedCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

class tSimulatedTest : public ::testing::Test {
protected:
    void SetUp() override { nSimulation::reset(); }
};

// Death tests fork or respawn the test program; run them in a fresh
// process image so that threads of earlier tests do not matter.
class tDeathTest : public tSimulatedTest {
protected:
    void SetUp() override {
        tSimulatedTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

#endif
