// SPDX-License-Identifier: MIT
// qvpxie doctor over simulated chassis: for each kind of fault it names the
// module and the step at which the library's own scan fails, with the code
// the library answers, and it agrees with the library's scan.
#include "qvpxie/chassisDoctor.h"
#include "chassisFormat/tJsonValue.h"
#include "qvpxie/doctorReport.h"
#include "tests/unit/attachedLibrary.h"

#include <initializer_list>
#include <string>
#include <vector>

using nDoctor::examineChassis;
using nDoctor::tExamination;
using nDoctor::tRequestOutcome;

namespace {

// The tests pass this to verdict, reportText and reportJson in place of the system's own message
// lookup, so the expected strings hold whatever messages the machine has. Only 1117 has a text: a
// verdict says "error 1117 (I/O device error.)" but plain "error 31", which covers the wording
// with and without a text.
std::string errorText(std::uint32_t error) {
    return error == 1117 ? "I/O device error." : "";
}

// The code the library's own scan answers over the same machine.
int libraryScanCode() {
    // The code is read back from the status, not from the call's return value. The call runs a
    // whole scan over the simulated machine, so a failure injected for one occurrence of a call
    // and already met by examineChassis must be injected again before this runs.
    nQVBRIXS100_tStatus status{};
    status.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    qvPeripheralModule_UpdateCache(&status);
    return status.code;
}

// Tells only that the text parses; the parser's message is dropped. It serves the cases whose
// report is not compared member by member.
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
    // A text that does not parse gives the parser's message as the result, so the failing
    // comparison in expectJson shows why.
    if (!nChassis::tJsonValue::parse(json, document, error)) {
        return "(not JSON: " + error + ")";
    }
    // The pointer walks inside document, which has to outlive it; what is returned is a string of
    // its own. An empty path would give the document itself.
    const nChassis::tJsonValue* value = &document;
    using tKind = nChassis::tJsonValue::tKind;
    // The kind of the value reached so far decides how a step is read. For {"modules", "1",
    // "fault"}, "modules" is looked up by name, "1" indexes the array, and "fault" is looked up by
    // name in that item.
    for (const std::string& step : path) {
        if (value->kind == tKind::array) {
            // A step into an array has to be a decimal number, since std::stoul throws on anything
            // else. A number past the end becomes a null pointer and so "(none)", the same as a
            // member that is absent.
            const std::size_t item = std::stoul(step);
            value = item < value->items.size() ? &value->items[item] : nullptr;
        } else {
            value = value->find(step);
        }
        if (value == nullptr) {
            return "(none)";
        }
    }
    // Strings and numbers share the default branch, so a number 3 and a string "3" compare alike,
    // as do null and a string "null". A test that must tell them apart has to look at the kind.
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

// One expected member: its path, and the text jsonAt has to give for it. The value is only pointed
// to, so a string passed by c_str(), as the hint is below, has to live until expectJson returns.
struct tJsonMember {
    std::vector<std::string> path;
    const char* value;
};

// Each member is checked with EXPECT_EQ, so one mismatch does not hide the next. The path is
// joined for the message, as in "/modules/1/fault", because the compared texts alone would not
// tell which member was wrong.
void expectJson(const std::string& json, std::initializer_list<tJsonMember> members) {
    for (const tJsonMember& member : members) {
        std::string where;
        for (const std::string& step : member.path) {
            where += "/" + step;
        }
        EXPECT_EQ(jsonAt(json, member.path), member.value) << where;
    }
}

// Adds nothing to its base but the suite's name. A test that goes through several chassis calls
// nSimulation::reset for each of them, so that devices and answers of one case do not reach the
// next.
class ChassisDoctor : public tAttachedLibraryTest {};

} // namespace

// Module 0 is the plain case; module 1 is put together by hand to have a request that pends and
// names outside ASCII. The result is then checked three ways: in the examination, in the text
// report and in the JSON.
TEST_F(ChassisDoctor, aHealthyChassisFilesEveryModuleUnderTheLibrarysNames) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::addDevice(moduleDevice(1));
    // This request pends and then succeeds. Waiting is no fault: the outcome becomes
    // answeredAfterWait and the module is filed all the same.
    nSimulation::setAnswer(modulePath(1), 0x226000, nSimulation::answerLater(identityBytes(2)));
    // U+00FC fits in Latin-1, so this name is filed with the single byte FC. The device name below
    // has U+6771 and U+4EAC, which do not fit, and is filed as the six UTF-8 bytes e6 9d b1 e4 ba
    // ac.
    nSimulation::setAnswer(modulePath(1), 0x226004,
                           nSimulation::answerAtOnce(driverText(u"M\u00fcller")));
    nSimulation::setAnswer(modulePath(1), 0x226008,
                           nSimulation::answerAtOnce(driverText(u"\u6771\u4eac")));

    const tExamination examination = examineChassis();
    EXPECT_EQ(examination.scanCode, kStatusSuccess);
    EXPECT_EQ(libraryScanCode(), kStatusSuccess);
    ASSERT_EQ(examination.modules.size(), 2u);
    // A culprit equal to the number of modules means that there is none, so code that indexes
    // modules with it has to compare first. The JSON report writes null instead.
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
    // The report gives names in UTF-8 and states the encoding they were filed in: the filed byte
    // FC is written as c3 bc and marked Latin-1. ASCII names carry no mark in the text, as the
    // full report further down shows.
    EXPECT_THAT(text,
                ::testing::HasSubstr(
                    "module 1: ROOT\\SIMULATED\\0001  " + modulePath(1) +
                    "  0x226000 answered after a wait, 0x226004 answered, 0x226008 "
                    "answered; filed as \"M\xc3\xbcller\" (Latin-1) / "
                    "\"\xe6\x9d\xb1\xe4\xba\xac\" (UTF-8): 2 0 0 0 #2, PXI0::18-0.0::INSTR\n"));
    EXPECT_THAT(text,
                ::testing::EndsWith(
                    "verdict: every module answers; the scan succeeds and files 2 modules.\n"));
    // An answered request has no "error" member at all, hence "(none)", while a module without a
    // fault has a "fault" member that is null. Readers of the JSON have to allow for both forms.
    expectJson(nDoctor::reportJson(examination, errorText),
               {{{"culprit"}, "null"},
                {{"status"}, "0"},
                {{"modules", "1", "fault"}, "null"},
                {{"modules", "1", "requests", "0x226000", "outcome"}, "answered after a wait"},
                {{"modules", "1", "requests", "0x226000", "error"}, "(none)"},
                {{"modules", "1", "requests", "0x226008", "outcome"}, "answered"},
                {{"modules", "1", "filed", "manufacturer", "name"}, "M\xc3\xbcller"},
                {{"modules", "1", "filed", "manufacturer", "encoding"}, "Latin-1"},
                {{"modules", "1", "filed", "resourceName"}, "PXI0::18-0.0::INSTR"}});
}

// The verdict on a chassis where every module answers counts the modules.
TEST_F(ChassisDoctor, theVerdictCountsTheModulesFiled) {
    // The machine has no device yet, and this still counts as a successful scan. The module added
    // next joins the same machine without a reset, and the count of one takes the singular
    // "module".
    EXPECT_EQ(nDoctor::verdict(examineChassis(), errorText),
              "no module answers on the modules' interface class; the scan succeeds and files "
              "none.");
    addAnsweringModule(0, "ACME", "X-1", 1);
    EXPECT_EQ(nDoctor::verdict(examineChassis(), errorText),
              "every module answers; the scan succeeds and files 1 module.");
}

// Each fault in module 1 of three: the doctor names it, with the step and
// the code the library answers, which is what the library's scan answers.
TEST_F(ChassisDoctor, namesTheModuleAndTheStepAtWhichTheScanFails) {
    struct tCase {
        const char* label;
        // A plain function pointer, so the scripts capture nothing and act on the simulation's
        // global state. Each has to add exactly one device, for slot 1, because the loop adds
        // modules 0 and 2 around it.
        void (*script)();
        int code;
        const char* verdict;
    };
    // The library's status depends on the step and the error. Among failing requests 1117, 40 and
    // no error number give kStatusHardwareFault, while 31 gives kStatusSoftwareFault. A device
    // file missing with error 2 gives kStatusResourceNotFound, and the failing property reads give
    // kStatusSoftwareFault.
    const tCase cases[] = {
        {"a request fails",
         [] {
             // The module first gets answers to all three requests, then one is replaced. The
             // order matters: set before addAnsweringModule, the failure would be overwritten by
             // the good answer.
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
             // Here the request itself is accepted and the failure arrives through the wait. The
             // verdict has to keep the two apart ("pends, and the wait for it fails"), though both
             // end the scan.
             nSimulation::setAnswer(modulePath(1), 0x226000, nSimulation::answerLaterFailing(31));
         },
         kStatusSoftwareFault,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its request 0x226000 (the "
         "identity record) pends, and the wait for it fails with error 31, as from NTSTATUS "
         "0xC0000001 (STATUS_UNSUCCESSFUL); the library answers -52008 (kStatusSoftwareFault) "
         "for every pair."},
        {"a request fails without an error number",
         [] {
             addAnsweringModule(1, "ACME", "X-1", 2);
             // An error number of 0 is reported as none left. There is then no number to map back,
             // so the verdict leaves out the NTSTATUS as well.
             nSimulation::setAnswer(modulePath(1), 0x226004, nSimulation::answerFailing(0));
         },
         kStatusHardwareFault,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its request 0x226004 (the "
         "manufacturer name) fails, and the system left no error number; the library answers "
         "-52003 (kStatusHardwareFault) for every pair."},
        // 40 is the error of a status that has no name here.
        {"a request fails with the error of a status without a name",
         [] {
             // The verdict names an NTSTATUS only when it has a name for it, so for 40 it stops at
             // the error number. The JSON report still gives the value, 0xC0000200, without a
             // name.
             addAnsweringModule(1, "ACME", "X-1", 2);
             nSimulation::setAnswer(modulePath(1), 0x226008, nSimulation::answerFailing(40));
         },
         kStatusHardwareFault,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its request 0x226008 (the "
         "device name) fails with error 40; the library answers -52003 (kStatusHardwareFault) "
         "for every pair."},
        {"the device file does not open", [] { nSimulation::addDevice(moduleDevice(1)); },
         kStatusResourceNotFound,
         "module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: its device file cannot be opened "
         "with error 2; the library answers -52006 (kStatusResourceNotFound) for every pair."},
        {"a PCI hardware ID whose bus number SetupAPI does not answer",
         [] {
             // The PCI\VEN_ prefix is what makes the library read the bus number; the default
             // hardware ID would pass this step. The hint about Wine needs both a failed bus
             // number or address and no error number left: error 13 at the address, further down,
             // brings no hint.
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
        // Modules are numbered in the order they are added, so the faulty one has to come between
        // these two to be module 1. With a good module on each side, the test also shows that the
        // examination goes on past the culprit.
        addAnsweringModule(0, "ACME", "X-1", 1);
        c.script();
        addAnsweringModule(2, "ACME", "X-1", 3);
        const tExamination examination = examineChassis();
        EXPECT_EQ(examination.culprit, 1u);
        EXPECT_EQ(examination.scanCode, c.code);
        // The scripted answers and properties stay in force, so the library's scan meets the same
        // machine as the examination and nothing has to be set again.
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
// opened: at each of its steps, module 1 is the culprit even after module 0,
// whose request fails, and its line shows the step instead of requests.
TEST_F(ChassisDoctor, aFaultOfTheFinderComesBeforeAFaultOfADevice) {
    using nSimulation::tOperation;
    struct tCase {
        const char* label;
        // Changes module 1's device, or fails the finder's call for it: the
        // scan after module 0 makes two reads of an interface's record.
        void (*script)(nSimulation::tSimulatedDevice& device);
        // Tells whether the fault comes after the interface's path was read; if not, the report
        // shows "(no path)". The cases give the order of the finder's steps for a device:
        // description, interface path, hardware IDs, then the address for a PCI ID.
        bool pathRead;
        const char* words;
    };
    const tCase cases[] = {
        {"the description fails",
         [](nSimulation::tSimulatedDevice& device) {
             device.description = nSimulation::failing(13);
         },
         false, "its description (SPDRP_DEVICEDESC) cannot be read with error 13"},
        {"the description fails without an error number",
         [](nSimulation::tSimulatedDevice& device) {
             device.description = nSimulation::unsupported();
         },
         false,
         "its description (SPDRP_DEVICEDESC) cannot be read, and the system left no error "
         "number"},
        // The finder reads a value that grows at each read four times, from
        // no buffer: three bytes would do.
        {"the hardware IDs need a fifth read",
         [](nSimulation::tSimulatedDevice& device) {
             // The explicit length counts the NUL, so the value grows to four bytes. The fourth
             // read still finds its buffer too small, and its error, 122
             // (ERROR_INSUFFICIENT_BUFFER), is the one reported.
             device.hardwareIds = nSimulation::growingTo(std::string("ABC", 4));
         },
         true, "its hardware IDs (SPDRP_HARDWAREID) cannot be read with error 122"},
        {"the interface's size query fails",
         [](nSimulation::tSimulatedDevice&) {
             // Each interface takes two reads, a size query and then the record. Module 0 uses
             // reads 1 and 2, so the third is module 1's size query and the fourth, failed in the
             // next case, is its record.
             nSimulation::injectFailure(tOperation::readInterfaceDetail, 3, 13);
         },
         false,
         "its interface's path (SetupDiGetDeviceInterfaceDetailA) cannot be read with error 13"},
        {"the interface's record cannot be read",
         [](nSimulation::tSimulatedDevice&) {
             nSimulation::injectFailure(tOperation::readInterfaceDetail, 4, 13);
         },
         false,
         "its interface's path (SetupDiGetDeviceInterfaceDetailA) cannot be read with error 13"},
        {"the hardware IDs fail",
         [](nSimulation::tSimulatedDevice& device) {
             device.hardwareIds = nSimulation::failing(13);
         },
         true, "its hardware IDs (SPDRP_HARDWAREID) cannot be read with error 13"},
        {"the address of a PCI device fails",
         [](nSimulation::tSimulatedDevice& device) {
             // Only the address is made to fail, so the finder gets past the bus number, which it
             // also reads for a PCI ID, and the fault is put down to the address.
             device.hardwareIds = nSimulation::textList({"PCI\\VEN_1234&DEV_0001"});
             device.address = nSimulation::failing(13);
         },
         true,
         "its address (SPDRP_ADDRESS) cannot be read, which the library reads for a hardware "
         "ID with PCI\\VEN_ with error 13"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        // Module 0 opens and then fails a request, yet it is not the culprit: the finder goes
        // through all the devices before the first one is opened. The verdict mentions it only at
        // its end, under "Modules that fail as well".
        nSimulation::setAnswer(modulePath(0), 0x226008, nSimulation::answerFailing(1117));
        nSimulation::tSimulatedDevice device = moduleDevice(1);
        // The script has to run before the device is added, as it changes the description that
        // addDevice is given. Module 1 gets no answers, because the scan ends before it would be
        // opened.
        c.script(device);
        nSimulation::addDevice(device);

        const tExamination examination = examineChassis();
        EXPECT_EQ(examination.culprit, 1u);
        EXPECT_EQ(examination.scanCode, kStatusSoftwareFault);
        EXPECT_THAT(nDoctor::reportText(examination, errorText),
                    ::testing::HasSubstr("module 1: ROOT\\SIMULATED\\0001  " +
                                         (c.pathRead ? modulePath(1) : "(no path)") + "  " +
                                         c.words + "\n"));
        EXPECT_EQ(nDoctor::verdict(examination, errorText),
                  std::string("module 1 (ROOT\\SIMULATED\\0001) makes the scan fail: ") + c.words +
                      "; the library answers -52008 (kStatusSoftwareFault) for every pair. "
                      "Modules that fail as well: 0.");
        // Run again for the cases that inject a failure: the examination has used it up, and
        // without a new one the library's scan would get past the finder and stop at module 0's
        // failing request with another code.
        c.script(device);
        EXPECT_EQ(libraryScanCode(), kStatusSoftwareFault);
        capture.takePieces();
    }
}

// A call that fails and sets no error number leaves whatever an earlier call
// left: the doctor clears it first, as the library does, and says so.
TEST_F(ChassisDoctor, aCallThatFailsWithoutAnErrorNumber) {
    using nSimulation::tOperation;
    // The occurrence picks which call of its kind fails. With one module on the machine, the first
    // read of the interface detail is the size query and the second the record, and both are
    // reported in the same words.
    const struct {
        tOperation operation;
        unsigned occurrence;
        int code;
        const char* verdict;
    } cases[] = {
        {tOperation::openInterfaceDeviceSet, 1, kStatusSoftwareFault,
         "the scan fails: the interfaces of the modules' class cannot be listed "
         "(SetupDiGetClassDevsA), and the system left no error number; the library answers "
         "-52008 (kStatusSoftwareFault) for every pair."},
        {tOperation::readInterfaceDetail, 1, kStatusSoftwareFault,
         "module 0 (ROOT\\SIMULATED\\0000) makes the scan fail: its interface's path "
         "(SetupDiGetDeviceInterfaceDetailA) cannot be read, and the system left no error "
         "number; the library answers -52008 (kStatusSoftwareFault) for every pair."},
        {tOperation::readInterfaceDetail, 2, kStatusSoftwareFault,
         "module 0 (ROOT\\SIMULATED\\0000) makes the scan fail: its interface's path "
         "(SetupDiGetDeviceInterfaceDetailA) cannot be read, and the system left no error "
         "number; the library answers -52008 (kStatusSoftwareFault) for every pair."},
        {tOperation::openDeviceFile, 1, kStatusHardwareFault,
         "module 0 (ROOT\\SIMULATED\\0000) makes the scan fail: its device file cannot be "
         "opened, and the system left no error number; the library answers -52003 "
         "(kStatusHardwareFault) for every pair."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict);
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        // With kKeepLastError the failing call leaves the thread's last error as it finds it. The
        // 5 set next is the trap: if the doctor did not clear it before the call, the verdict
        // would say "with error 5".
        nSimulation::injectFailure(c.operation, c.occurrence, nSimulation::kKeepLastError);
        nPlatform::setLastError(5); // an earlier call's
        const tExamination examination = examineChassis();
        EXPECT_EQ(examination.scanCode, c.code);
        EXPECT_EQ(nDoctor::verdict(examination, errorText), c.verdict);
        // Both the failure and the stale error are set up again, since the examination has used
        // the one and cleared the other. The library's scan thus starts from the same state as the
        // doctor's.
        nSimulation::injectFailure(c.operation, c.occurrence, nSimulation::kKeepLastError);
        nPlatform::setLastError(5);
        EXPECT_EQ(libraryScanCode(), c.code);
        capture.takePieces();
    }
}

// Answers of the registry that the library's finder takes, the doctor takes
// as well: the scan succeeds.
TEST_F(ChassisDoctor, takesEveryPropertyTheLibrarysFinderTakes) {
    struct tCase {
        const char* label;
        void (*script)(nSimulation::tSimulatedDevice& device);
        // The hardware ID the JSON report has to show for module 1, which is the first of the
        // device's list.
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
             // Five bytes with the NUL. "Module" and its NUL took seven, so the buffer left from
             // module 0 is already large enough. With a fresh buffer this value would need more
             // reads than the four the finder makes.
             device.description = nSimulation::growingTo(std::string("ABCD", 5));
         },
         "QVSIM\\MODULE"},
        // Taken at the fourth read, the last the finder makes.
        {"hardware IDs that grow to three bytes",
         [](nSimulation::tSimulatedDevice& device) {
             // Three bytes with the NUL, one fewer than the growing value in
             // aFaultOfTheFinderComesBeforeAFaultOfADevice, which is refused. The two cases
             // together fix the limit at four reads.
             device.hardwareIds = nSimulation::growingTo(std::string("AB", 3));
         },
         "AB"},
        // Only the first ID counts: no bus number is read.
        {"a PCI ID after the first",
         [](nSimulation::tSimulatedDevice& device) {
             device.hardwareIds = nSimulation::textList({"ACME\\X1", "PCI\\VEN_1234"});
             // Makes the case tell something: if the finder looked past the first ID, it would
             // read the bus number, fail, and the scan would not succeed.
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
        // The device is changed before it is added, so addAnsweringModule, which adds a device
        // itself, cannot be used here. All three answers are needed because the scan gets as far
        // as the requests.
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

// Every module is shown, whatever the scan stops at: the culprit is the
// first module at which the finder fails, ahead of the modules whose devices
// fail; each line and each JSON member shows what its module met.
TEST_F(ChassisDoctor, showsEveryModuleAndTheFirstFaultOfTheFinder) {
    // The six modules meet different ends: filed, not opened, two failed requests, a PCI fault of
    // the finder, an error without a named status, and unreadable hardware IDs. The order matters,
    // since modules 1 and 2 fail ahead of the culprit and module 5 has a finder's fault after it.
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::addDevice(moduleDevice(1)); // no driver: it does not open
    addAnsweringModule(2, "ACME", "X-1", 3);
    // The first and last requests fail while the middle one answers, so the report shows that a
    // failure does not keep the later requests from being tried. The module's fault in the JSON is
    // the first of the two, 1117, not 31.
    nSimulation::setAnswer(modulePath(2), 0x226000, nSimulation::answerFailing(1117));
    nSimulation::setAnswer(modulePath(2), 0x226008, nSimulation::answerLaterFailing(31));
    nSimulation::tSimulatedDevice pci = moduleDevice(3, "Module", "PCI\\VEN_1234");
    pci.busNumber = nSimulation::unsupported();
    pci.instanceId = "PCI\\VEN_1234\\7";
    nSimulation::addDevice(pci);
    addAnsweringModule(4, "ACME", "X-1", 5);
    // 40 is the error of a status that has no name here.
    nSimulation::setAnswer(modulePath(4), 0x226004, nSimulation::answerFailing(40));
    nSimulation::tSimulatedDevice noIds = moduleDevice(5);
    noIds.hardwareIds = nSimulation::failing(13);
    nSimulation::addDevice(noIds);

    const tExamination examination = examineChassis();
    EXPECT_EQ(examination.scanCode, kStatusSoftwareFault);
    EXPECT_EQ(libraryScanCode(), kStatusSoftwareFault);
    const std::string busFault =
        "its bus number (SPDRP_BUSNUMBER) cannot be read, which the library reads for a "
        "hardware ID with PCI\\VEN_, and the system left no error number";
    const std::string hint = "SetupAPI failed without an error number, as Wine 8's does, which "
                             "answers neither the bus number nor the address; under Wine give "
                             "the module a hardware ID without PCI\\VEN_";
    const std::string answered = "0x226000 answered, 0x226004 answered, 0x226008 answered";
    // The whole report is compared, which fixes the order of the lines and their wording. A module
    // stopped before its requests shows the failed step in their place; one that failed a request
    // lists all three and ends in "not filed".
    EXPECT_EQ(nDoctor::reportText(examination, errorText),
              "module 0: ROOT\\SIMULATED\\0000  " + modulePath(0) + "  " + answered +
                  "; filed as \"ACME\" / \"X-1\": 1 0 0 0 #1, PXI0::18-0.0::INSTR\n"
                  "module 1: ROOT\\SIMULATED\\0001  " +
                  modulePath(1) +
                  "  its device file cannot be opened with error 2\n"
                  "module 2: ROOT\\SIMULATED\\0002  " +
                  modulePath(2) +
                  "  0x226000 failed with error 1117, 0x226004 answered, 0x226008 pending, its "
                  "wait failed with error 31; not filed\n"
                  "module 3: PCI\\VEN_1234\\7  " +
                  modulePath(3) + "  " + busFault +
                  "\n"
                  "module 4: ROOT\\SIMULATED\\0004  " +
                  modulePath(4) +
                  "  0x226000 answered, 0x226004 failed with error 40, 0x226008 answered; not "
                  "filed\n"
                  "module 5: ROOT\\SIMULATED\\0005  " +
                  modulePath(5) +
                  "  its hardware IDs (SPDRP_HARDWAREID) cannot be read with error 13\n"
                  "verdict: module 3 (PCI\\VEN_1234\\7) makes the scan fail: " +
                  busFault +
                  "; the library answers -52008 (kStatusSoftwareFault) for every pair. " + hint +
                  ". Modules that fail as well: 1, 2, 4, 5.\n");
    // Members that do not apply are left out, not set to null. An NTSTATUS is given for failed
    // requests but not for the file that does not open; module 4 has one without a name, and only
    // module 3 has a hint.
    expectJson(nDoctor::reportJson(examination, errorText),
               {{{"culprit"}, "3"},
                {{"status"}, "-52008"},
                {{"statusName"}, "kStatusSoftwareFault"},
                {{"modules", "0", "fault"}, "null"},
                {{"modules", "0", "filed", "device", "name"}, "X-1"},
                {{"modules", "0", "filed", "device", "encoding"}, "ASCII"},
                {{"modules", "1", "filed"}, "null"},
                {{"modules", "1", "fault", "error"}, "2"},
                {{"modules", "1", "fault", "ntStatus"}, "(none)"},
                {{"modules", "1", "fault", "status"}, "-52006"},
                {{"modules", "1", "fault", "statusName"}, "kStatusResourceNotFound"},
                {{"modules", "2", "requests", "0x226000", "outcome"}, "failed"},
                {{"modules", "2", "requests", "0x226000", "error"}, "1117"},
                {{"modules", "2", "requests", "0x226004", "error"}, "(none)"},
                {{"modules", "2", "requests", "0x226008", "outcome"}, "wait failed"},
                {{"modules", "2", "requests", "0x226008", "error"}, "31"},
                {{"modules", "2", "fault", "errorText"}, "I/O device error."},
                {{"modules", "2", "fault", "ntStatus"}, "0xC0000185"},
                {{"modules", "2", "fault", "ntStatusName"}, "STATUS_IO_DEVICE_ERROR"},
                {{"modules", "2", "fault", "hint"}, "(none)"},
                {{"modules", "3", "hardwareId"}, "PCI\\VEN_1234"},
                {{"modules", "3", "fault", "error"}, "(none)"},
                {{"modules", "3", "fault", "ntStatus"}, "(none)"},
                {{"modules", "3", "fault", "hint"}, hint.c_str()},
                {{"modules", "4", "fault", "ntStatus"}, "0xC0000200"},
                {{"modules", "4", "fault", "ntStatusName"}, "(none)"},
                {{"modules", "5", "fault", "status"}, "-52008"}});
    capture.takePieces();
}

// A device whose interface is disabled shifts the library's pairing of
// devices and interfaces by index: the last device is left without one and
// the scan skips it, as the doctor shows.
TEST_F(ChassisDoctor, showsADeviceTheScanSkips) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::tSimulatedDevice disabled = moduleDevice(1);
    // Three devices now face two enabled interfaces. Paired by index, device 0 keeps its own,
    // device 1 gets the path of device 2, and device 2 is left with none.
    disabled.interfaces[0].enabled = false;
    nSimulation::addDevice(disabled);
    addAnsweringModule(2, "ACME", "X-1", 3);

    const tExamination examination = examineChassis();
    ASSERT_EQ(examination.modules.size(), 3u);
    EXPECT_TRUE(examination.modules[2].skipped);
    EXPECT_EQ(examination.modules[1].path, modulePath(2));
    EXPECT_EQ(examination.scanCode, libraryScanCode());
    // The skipped module still counts among the three, so 3 means no culprit. Being skipped is not
    // a fault: the scan succeeds, and the verdict counts only the two modules filed.
    EXPECT_EQ(examination.culprit, 3u);
    EXPECT_THAT(nDoctor::reportText(examination, errorText),
                ::testing::HasSubstr("module 2: ROOT\\SIMULATED\\0002  no interface of the class "
                                     "goes with it: the scan skips it\n"
                                     "verdict: every module answers; the scan succeeds and files "
                                     "2 modules.\n"));
    capture.takePieces();
}

// When the listing itself fails there is no module to blame, so the verdict opens with "the scan
// fails" instead of naming one. Unlike the earlier case of this failure, the system leaves an
// error number here, and the verdict gives it.
TEST_F(ChassisDoctor, interfacesThatCannotBeListedFailTheScan) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    nSimulation::injectFailure(nSimulation::tOperation::openInterfaceDeviceSet, 1, 8);

    const tExamination examination = examineChassis();
    // The listed flag tells this failure apart from a chassis without modules, for which the scan
    // succeeds.
    EXPECT_FALSE(examination.listed);
    EXPECT_EQ(examination.scanCode, kStatusSoftwareFault);
    EXPECT_EQ(nDoctor::verdict(examination, errorText),
              "the scan fails: the interfaces of the modules' class cannot be listed "
              "(SetupDiGetClassDevsA) with error 8; the library answers -52008 "
              "(kStatusSoftwareFault) for every pair.");
    // The JSON report has to stay well formed even when the examination ended before it reached a
    // module.
    EXPECT_TRUE(isJson(nDoctor::reportJson(examination, errorText)));
    capture.takePieces();
}
