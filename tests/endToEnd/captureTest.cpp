// SPDX-License-Identifier: MIT
// The host tool's chassis capture, in process, over a chassis with a module
// of a PCI-style hardware ID: the bus location fixture answers the bus
// number and address both for the capture's own device finder and for the
// DLL. The capture installs as a chassis the DLL answers for exactly as for
// the original, and captures again as the same text.
#include "qvpxie/chassisCapture.h"
#include "tests/endToEnd/busLocation.h"
#include "tests/endToEnd/importHook.h"
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/loadedExports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Everything the DLL answers about the chassis's two pairs: counts, names
// and the four properties of each module.
std::string answers(const tQvExports& exports) {
    std::string text;
    const char* const pairs[2][2] = {{"ACME", "X-1"}, {"Northwind", "DMM-6"}};
    for (const auto& pair : pairs) {
        unsigned count = 0;
        text += std::to_string(exports.getCount(pair[0], pair[1], &count)) + " " +
                std::to_string(count) + ";";
        for (unsigned index = 1; index <= count; ++index) {
            char name[38];
            char resourceName[25];
            text += std::to_string(exports.getName(pair[0], pair[1], static_cast<int>(index), name,
                                                   resourceName)) +
                    " " + name + " " + resourceName;
            for (const unsigned property : {0u, 100u, 101u, 102u}) {
                unsigned value = 0;
                text += " " + std::to_string(exports.getInformation(name, "", property, &value)) +
                        "=" + std::to_string(value);
            }
            text += ";";
        }
    }
    return text;
}

} // namespace

TEST(ChassisCapture, aPciModuleCapturesAndReplaysWithItsBusLocation) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    ASSERT_EQ(
        nSimulatedChassis::install(
            "{\"hardwareId\": \"PCI\\\\VEN_1234&DEV_5678&SUBSYS_00011234&REV_02\", "
            "\"description\": \"Digitizer on the PCI bus\", \"manufacturer\": \"ACME\", "
            "\"device\": \"X-1\", \"identity\": \"" +
            nSimulatedChassis::identity(18, 0x7) + "\"}, " +
            nSimulatedChassis::module("Northwind", "DMM-6", nSimulatedChassis::identity(19, 0x8),
                                      "\"0x226008\": \"fail:0xC0000022\"")),
        0)
        << "qvsim-setup install";
    tImportHook libraryHook(GetModuleHandleA("qvdorvaxu.dll"), "SETUPAPI.dll",
                            "SetupDiGetDeviceRegistryPropertyA",
                            reinterpret_cast<void*>(nBusLocation::readProperty));
    tImportHook programHook(GetModuleHandleA(nullptr), "SETUPAPI.dll",
                            "SetupDiGetDeviceRegistryPropertyA",
                            reinterpret_cast<void*>(nBusLocation::readProperty));
    ASSERT_TRUE(libraryHook.installed() && programHook.installed());
    nBusLocation::readFromSetupApi =
        reinterpret_cast<nBusLocation::tReadProperty>(programHook.original());

    const std::string original = answers(exports);
    const nCapture::tChassisCopy first = nCapture::captureChassis();
    EXPECT_EQ(first.findStatus, kStatusSuccess);
    EXPECT_TRUE(first.unread.empty());
    ASSERT_EQ(first.modules.size(), 2u);
    EXPECT_EQ(first.modules[0].hardwareId, "PCI\\VEN_1234&DEV_5678&SUBSYS_00011234&REV_02");
    EXPECT_EQ(first.modules[1].failures[2], 0xC0000022u);
    const std::string text = nCapture::chassisText(first.modules);

    ASSERT_EQ(nSimulatedChassis::installDescription(text), 0) << text;
    EXPECT_EQ(answers(exports), original);
    EXPECT_EQ(nCapture::chassisText(nCapture::captureChassis().modules), text);
}
