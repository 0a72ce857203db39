// SPDX-License-Identifier: MIT
// qvpxie doctor over simulated chassis: for each kind of fault it names the
// module and the step at which the library's own scan fails, with the code
// the library answers, and it agrees with the library's scan.
#include "tools/qvpxie/chassisDoctor.h"
#include "simulator/installer/tJsonValue.h"
#include "tests/unit/attachedLibrary.h"
#include "tools/qvpxie/doctorReport.h"

#include <string>
#include <vector>

using nDoctor::examineChassis;
using nDoctor::tExamination;
using nDoctor::tRequestOutcome;

namespace {

std::string errorText(std::uint32_t error) {
    return error == 1117 ? "I/O device error." : "";
}

// The code the library's own scan answers over the same machine.
int libraryScanCode() {
    nQVBRIXS100_tStatus status{};
    status.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    qvPeripheralModule_UpdateCache(&status);
    return status.code;
}

bool isJson(const std::string& text) {
    nChassis::tJsonValue value;
    std::string error;
    return nChassis::tJsonValue::parse(text, value, error);
}

// The value at a path of member names and item numbers in a JSON text: a
// string's or a number's text, "null", "true", "false", "{}" or "[]" for an
// object or an array; "(none)" where the path leads to nothing.
std::string jsonAt(const std::string& json, const std::vector<std::string>& path) {
    nChassis::tJsonValue document;
    std::string error;
    if (!nChassis::tJsonValue::parse(json, document, error)) {
        return "(not JSON: " + error + ")";
    }
    const nChassis::tJsonValue* value = &document;
    using tKind = nChassis::tJsonValue::tKind;
    for (const std::string& step : path) {
        if (value->kind == tKind::array) {
            const std::size_t item = std::stoul(step);
            value = item < value->items.size() ? &value->items[item] : nullptr;
        } else {
            value = value->find(step);
        }
        if (value == nullptr) {
            return "(none)";
        }
    }
    switch (value->kind) {
    case tKind::null:
        return "null";
    case tKind::boolean:
        return value->boolean ? "true" : "false";
    case tKind::object:
        return "{}";
    case tKind::array:
        return "[]";
    default:
        return value->text;
    }
}

class ChassisDoctor : public tAttachedLibraryTest {};

} // namespace

TEST_F(ChassisDoctor, aHealthyChassisFilesEveryModuleUnderTheLibrarysNames) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::addDevice(moduleDevice(1));
    nSimulation::setAnswer(modulePath(1), 0x226000, nSimulation::answerLater(identityBytes(2)));
    nSimulation::setAnswer(modulePath(1), 0x226004,
                           nSimulation::answerAtOnce(driverText(u"M\u00fcller")));
    nSimulation::setAnswer(modulePath(1), 0x226008,
                           nSimulation::answerAtOnce(driverText(u"\u6771\u4eac")));

    const tExamination examination = examineChassis();
    EXPECT_EQ(examination.scanCode, kStatusSuccess);
    EXPECT_EQ(libraryScanCode(), kStatusSuccess);
    ASSERT_EQ(examination.modules.size(), 2u);
    EXPECT_EQ(examination.culprit, 2u);
    const nDoctor::tModuleExamination& second = examination.modules[1];
    EXPECT_EQ(second.instanceId, "ROOT\\SIMULATED\\0001");
    EXPECT_EQ(second.path, modulePath(1));
    EXPECT_EQ(second.requests[0].kind, tRequestOutcome::tKind::answeredAfterWait);
    EXPECT_TRUE(second.filed);
    EXPECT_EQ(second.mfgName, "M\xfcller");
    EXPECT_EQ(second.deviceName, "\xe6\x9d\xb1\xe4\xba\xac");
    EXPECT_EQ(second.descriptiveName, "2 0 0 0 #2");
    EXPECT_EQ(second.resourceName, "PXI0::18-0.0::INSTR");

    const std::string text = nDoctor::reportText(examination, errorText);
    EXPECT_THAT(text,
                ::testing::HasSubstr(
                    "module 1: ROOT\\SIMULATED\\0001  " + modulePath(1) +
                    "  0x226000 answered after a wait, 0x226004 answered, 0x226008 "
                    "answered; filed as \"M\xc3\xbcller\" (Latin-1) / "
                    "\"\xe6\x9d\xb1\xe4\xba\xac\" (UTF-8): 2 0 0 0 #2, PXI0::18-0.0::INSTR\n"));
    EXPECT_THAT(text,
                ::testing::EndsWith(
                    "verdict: every module answers; the scan succeeds and files 2 modules.\n"));
    EXPECT_TRUE(isJson(nDoctor::reportJson(examination, errorText)));
}

// Each fault in module 1 of three: the doctor names it, with the step and
// the code the library answers, which is what the library's scan answers.
TEST_F(ChassisDoctor, namesTheModuleAndTheStepAtWhichTheScanFails) {
    struct tCase {
        const char* label;
        void (*script)();
        int code;
        const char* verdict;
    };
    const tCase cases[] = {
        {"a request fails",
         [] {
             addAnsweringModule(1, "ACME", "X-1", 2);
             nSimulation::setAnswer(modulePath(1), 0x226004, nSimulation::answerFailing(1117));
         },
         kStatusHardwareFault,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its request 0x226004 (the "
         "manufacturer name) fails with error 1117 (I/O device error.), as from NTSTATUS "
         "0xC0000185 (STATUS_IO_DEVICE_ERROR); the library answers -52003 "
         "(kStatusHardwareFault) for every pair."},
        {"a pending request's wait fails",
         [] {
             addAnsweringModule(1, "ACME", "X-1", 2);
             nSimulation::setAnswer(modulePath(1), 0x226000, nSimulation::answerLaterFailing(31));
         },
         kStatusSoftwareFault,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its request 0x226000 (the "
         "identity record) pends, and the wait for it fails with error 31, as from NTSTATUS "
         "0xC0000001 (STATUS_UNSUCCESSFUL); the library answers -52008 (kStatusSoftwareFault) "
         "for every pair."},
        {"the device file does not open", [] { nSimulation::addDevice(moduleDevice(1)); },
         kStatusResourceNotFound,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its device file cannot be opened "
         "with error 2; the library answers -52006 (kStatusResourceNotFound) for every pair."},
        {"a PCI hardware ID whose bus number SetupAPI does not answer",
         [] {
             nSimulation::tSimulatedDevice device = moduleDevice(1, "Module", "PCI\\VEN_1234");
             device.busNumber = nSimulation::unsupported();
             device.instanceId = "PCI\\VEN_1234\\7";
             nSimulation::addDevice(device);
         },
         kStatusSoftwareFault,
         "module 1 (PCI\\VEN_1234\\7) makes the scan fail: its bus number (SPDRP_BUSNUMBER) "
         "cannot be read, which the library reads for a hardware ID with PCI\\VEN_, and the "
         "system left no error number; the library answers -52008 (kStatusSoftwareFault) for "
         "every pair. SetupAPI failed without an error number, as Wine 8's does, which answers "
         "neither the bus number nor the address; under Wine give the module a hardware ID "
         "without PCI\\VEN_."},
        {"the description cannot be read",
         [] {
             nSimulation::tSimulatedDevice device = moduleDevice(1);
             device.description = nSimulation::failing(13);
             nSimulation::addDevice(device);
         },
         kStatusSoftwareFault,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its description "
         "(SPDRP_DEVICEDESC) cannot be read with error 13; the library answers -52008 "
         "(kStatusSoftwareFault) for every pair."},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        c.script();
        addAnsweringModule(2, "ACME", "X-1", 3);
        const tExamination examination = examineChassis();
        EXPECT_EQ(examination.culprit, 1u);
        EXPECT_EQ(examination.scanCode, c.code);
        EXPECT_EQ(libraryScanCode(), c.code);
        EXPECT_EQ(nDoctor::verdict(examination, errorText), c.verdict);
        // The modules around it are examined as well.
        ASSERT_EQ(examination.modules.size(), 3u);
        EXPECT_TRUE(examination.modules[0].filed);
        EXPECT_TRUE(examination.modules[2].filed);
        EXPECT_TRUE(isJson(nDoctor::reportJson(examination, errorText)));
        capture.takePieces();
    }
}

// A fault of the finder ends the library's scan before any device file is
// opened: it is the culprit even after a module whose request fails.
TEST_F(ChassisDoctor, aFaultOfTheFinderComesBeforeAFaultOfADevice) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::setAnswer(modulePath(0), 0x226008, nSimulation::answerFailing(1117));
    nSimulation::tSimulatedDevice device = moduleDevice(1, "Module", "PCI\\VEN_1234&DEV_0001");
    device.address = nSimulation::failing(13);
    nSimulation::addDevice(device);

    const tExamination examination = examineChassis();
    EXPECT_EQ(examination.culprit, 1u);
    EXPECT_EQ(examination.scanCode, kStatusSoftwareFault);
    EXPECT_EQ(libraryScanCode(), kStatusSoftwareFault);
    EXPECT_THAT(nDoctor::verdict(examination, errorText),
                ::testing::EndsWith(" Modules that fail as well: 0."));
    capture.takePieces();
}

// Answers of the registry that the library's finder takes, the doctor takes
// as well: the scan succeeds.
TEST_F(ChassisDoctor, takesEveryPropertyTheLibrarysFinderTakes) {
    struct tCase {
        const char* label;
        void (*script)(nSimulation::tSimulatedDevice& device);
        const char* hardwareId;
    };
    const tCase cases[] = {
        {"a description of no bytes",
         [](nSimulation::tSimulatedDevice& device) {
             device.description = nSimulation::rawBytes("");
         },
         "QVSIM\\MODULE"},
        {"hardware IDs of no bytes",
         [](nSimulation::tSimulatedDevice& device) {
             device.hardwareIds = nSimulation::rawBytes("");
         },
         ""},
        // The finder keeps the buffer of module 0's description ("Module"):
        // it takes five bytes at once.
        {"a description that grows to five bytes",
         [](nSimulation::tSimulatedDevice& device) {
             device.description = nSimulation::growingTo(std::string("ABCD", 5));
         },
         "QVSIM\\MODULE"},
        // Taken at the fourth read, the last the finder makes.
        {"hardware IDs that grow to three bytes",
         [](nSimulation::tSimulatedDevice& device) {
             device.hardwareIds = nSimulation::growingTo(std::string("AB", 3));
         },
         "AB"},
        // Only the first ID counts: no bus number is read.
        {"a PCI ID after the first",
         [](nSimulation::tSimulatedDevice& device) {
             device.hardwareIds = nSimulation::textList({"ACME\\X1", "PCI\\VEN_1234"});
             device.busNumber = nSimulation::unsupported();
         },
         "ACME\\X1"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        nSimulation::tSimulatedDevice device = moduleDevice(1);
        c.script(device);
        nSimulation::addDevice(device);
        const std::string path = modulePath(1);
        nSimulation::setAnswer(path, 0x226000, nSimulation::answerAtOnce(identityBytes(2)));
        nSimulation::setAnswer(path, 0x226004, nSimulation::answerAtOnce(driverText("ACME")));
        nSimulation::setAnswer(path, 0x226008, nSimulation::answerAtOnce(driverText("X-1")));

        const tExamination examination = examineChassis();
        EXPECT_EQ(examination.scanCode, kStatusSuccess);
        EXPECT_EQ(libraryScanCode(), kStatusSuccess);
        EXPECT_EQ(nDoctor::verdict(examination, errorText),
                  "every module answers; the scan succeeds and files 2 modules.");
        EXPECT_EQ(
            jsonAt(nDoctor::reportJson(examination, errorText), {"modules", "1", "hardwareId"}),
            c.hardwareId);
        capture.takePieces();
    }
}

// A device whose interface is disabled shifts the library's pairing of
// devices and interfaces by index: the last device is left without one and
// the scan skips it, as the doctor shows.
TEST_F(ChassisDoctor, showsADeviceTheScanSkips) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::tSimulatedDevice disabled = moduleDevice(1);
    disabled.interfaces[0].enabled = false;
    nSimulation::addDevice(disabled);
    addAnsweringModule(2, "ACME", "X-1", 3);

    const tExamination examination = examineChassis();
    ASSERT_EQ(examination.modules.size(), 3u);
    EXPECT_TRUE(examination.modules[2].skipped);
    EXPECT_EQ(examination.modules[1].path, modulePath(2));
    EXPECT_EQ(examination.scanCode, libraryScanCode());
    EXPECT_THAT(nDoctor::reportText(examination, errorText),
                ::testing::HasSubstr("module 2: ROOT\\SIMULATED\\0002  no interface of the class "
                                     "goes with it: the scan skips it\n"));
    capture.takePieces();
}

TEST_F(ChassisDoctor, interfacesThatCannotBeListedFailTheScan) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::injectFailure(nSimulation::tOperation::openInterfaceDeviceSet, 1, 8);

    const tExamination examination = examineChassis();
    EXPECT_FALSE(examination.listed);
    EXPECT_EQ(examination.scanCode, kStatusSoftwareFault);
    EXPECT_EQ(nDoctor::verdict(examination, errorText),
              "the scan fails: the interfaces of the modules' class cannot be listed "
              "(SetupDiGetClassDevsA) with error 8; the library answers -52008 "
              "(kStatusSoftwareFault) for every pair.");
    EXPECT_TRUE(isJson(nDoctor::reportJson(examination, errorText)));
    capture.takePieces();
}
