// SPDX-License-Identifier: MIT
// Tests of the exports over simulated modules, with the library attached as
// the loader leaves it, and the directory read back through GetName.
#ifndef QVDORVAXU_TESTS_UNIT_ATTACHEDLIBRARY_H
#define QVDORVAXU_TESTS_UNIT_ATTACHEDLIBRARY_H

#include "qvdorvaxu.h"

#include "source/libraryLifetime.h"
#include "tests/unit/deviceScenario.h"

#include <string>
#include <vector>

// The descriptive names of the modules of a pair, in directory order.
inline std::vector<std::string> namesOf(const char* mfgName, const char* deviceName) {
    std::vector<std::string> names;
    for (int index = 1;; ++index) {
        char name[38];
        char resourceName[25];
        if (PXISA_PeripheralModule_GetName(mfgName, deviceName, index, name, resourceName) !=
            kStatusSuccess) {
            return names;
        }
        names.emplace_back(name);
    }
}

// The descriptive name of identityBytes(number): "<n> 0 0 0 #<n>".
inline std::string moduleName(int number) {
    return std::to_string(number) + " 0 0 0 #" + std::to_string(number);
}

// Attached before each test; detached after it, holding and leaving open
// no mutex.
class tAttachedLibraryTest : public tDeviceTest {
protected:
    void SetUp() override {
        tDeviceTest::SetUp();
        ASSERT_TRUE(nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessAttach));
    }
    void TearDown() override {
        EXPECT_TRUE(nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessDetach));
        EXPECT_EQ(nSimulation::openMutexCount(), 0);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        tDeviceTest::TearDown();
    }
};

#endif
