// SPDX-License-Identifier: MIT
// The host tool's chassis capture over simulated modules: what it takes of
// each module, what it leaves out and why, and that its text installs as
// the chassis it came from.
#include "tools/qvpxie/chassisCapture.h"
#include "simulator/installer/tChassisDescription.h"
#include "tests/unit/attachedLibrary.h"
#include "tools/qvpxie/capturedChassisText.h"
#include "tools/qvpxie/ntStatusOfError.h"

#include <string>
#include <vector>

using nCapture::captureChassis;
using nCapture::chassisText;
using nCapture::tChassisCopy;
using nChassis::tChassisDescription;

namespace {

std::string latin1(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit);
    }
    return bytes;
}

// Scripts the simulated machine with the modules of a description, as
// qvsim-setup installs them: a failure's NTSTATUS becomes the error number
// the system makes of it.
void install(const tChassisDescription& chassis) {
    nSimulation::reset();
    for (std::size_t index = 0; index < chassis.modules.size(); ++index) {
        const nChassis::tModuleDescription& module = chassis.modules[index];
        const int slot = static_cast<int>(index);
        nSimulation::tSimulatedDevice device =
            moduleDevice(slot, latin1(module.description), module.hardwareId);
        nSimulation::addDevice(device);
        const std::string outputs[3] = {std::string(module.identity.begin(), module.identity.end()),
                                        driverText(module.manufacturer), driverText(module.device)};
        for (std::size_t request = 0; request < 3; ++request) {
            const nChassis::tAnswer& answer = module.answers[request];
            const std::uint32_t code = nCapture::kRequestCodes[request];
            nSimulation::setAnswer(
                modulePath(slot), code,
                answer.kind == QVSIM_ANSWER_FAIL
                    ? nSimulation::answerFailing(nPlatform::errorOfNtStatus(answer.argument))
                : answer.kind == QVSIM_ANSWER_PENDING
                    ? nSimulation::answerLater(outputs[request])
                    : nSimulation::answerAtOnce(outputs[request]));
        }
    }
}

tChassisDescription parsed(const std::string& text) {
    tChassisDescription chassis;
    std::string error;
    EXPECT_TRUE(tChassisDescription::parse(text, "capture.json", chassis, error)) << error;
    return chassis;
}

const char* const kChassis = R"({ "modules": [
  { "manufacturer": "ACME", "device": "X-1", "description": "Digitizer, slot 2",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00",
    "requests": { "0x226000": "pending:5" } },
  { "manufacturer": "Northwind \u00e9\u4e2d\ud83d\ude00", "device": "DMM-6",
    "hardwareId": "PCI\\VEN_1234&DEV_5678", "description": "Caf\u00e9 \"meter\"",
    "identity": "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff" },
  { "manufacturer": "", "device": "Y", "description": "Failing",
    "identity": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
    "requests": { "0x226004": "fail:0xC0000185", "0x226008": "fail:0x80000005" } }
] })";

// A module at slot whose driver answers all three requests at once, on a
// device of the given hardware ID.
void addModuleWithHardwareId(int slot, const std::string& hardwareId) {
    nSimulation::addDevice(moduleDevice(slot, "Module", hardwareId));
    nSimulation::setAnswer(
        modulePath(slot), 0x226000,
        nSimulation::answerAtOnce(identityBytes(static_cast<std::uint8_t>(slot))));
    nSimulation::setAnswer(modulePath(slot), 0x226004,
                           nSimulation::answerAtOnce(driverText("ACME")));
    nSimulation::setAnswer(modulePath(slot), 0x226008,
                           nSimulation::answerAtOnce(driverText("X-1")));
}

class ChassisCapture : public tDeviceTest {};

} // namespace

// A described chassis, installed, captured, installed again from the capture
// and captured again: the two captures are one text, and the first holds
// what was described (a pending answer is captured as answered).
TEST_F(ChassisCapture, installsAsTheChassisItCameFrom) {
    const tChassisDescription original = parsed(kChassis);
    install(original);
    const tChassisCopy first = captureChassis();
    EXPECT_EQ(first.findStatus, kStatusSuccess);
    EXPECT_TRUE(first.unread.empty());
    ASSERT_EQ(first.modules.size(), 3u);
    const tChassisDescription taken = parsed(chassisText(first.modules));
    ASSERT_EQ(taken.modules.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const nChassis::tModuleDescription& want = original.modules[i];
        const nChassis::tModuleDescription& got = taken.modules[i];
        // What a failed request would have given is not known: left empty.
        const auto fails = [&](std::size_t request) {
            return want.answers[request].kind == QVSIM_ANSWER_FAIL;
        };
        EXPECT_EQ(got.identity, want.identity);
        EXPECT_EQ(got.manufacturer, fails(1) ? u"" : want.manufacturer);
        EXPECT_EQ(got.device, fails(2) ? u"" : want.device);
        EXPECT_EQ(got.description, want.description);
        EXPECT_EQ(got.hardwareId, want.hardwareId);
        for (std::size_t request = 0; request < 3; ++request) {
            EXPECT_EQ(got.answers[request].kind,
                      fails(request) ? QVSIM_ANSWER_FAIL : QVSIM_ANSWER_IMMEDIATE);
            EXPECT_EQ(got.answers[request].argument,
                      fails(request) ? want.answers[request].argument : 0u);
        }
    }
    install(taken);
    EXPECT_EQ(chassisText(captureChassis().modules), chassisText(first.modules));
    capture.takePieces();
}

// A module the chassis description cannot hold is left out, with the
// reason; the others are taken.
TEST_F(ChassisCapture, modulesThatCannotBeHeldAreLeftOutWithTheReason) {
    struct tCase {
        const char* label;
        void (*script)();
        const char* reason;
    };
    const tCase cases[] = {
        {"a failure no NTSTATUS gives",
         [] {
             addAnsweringModule(1, "ACME", "X-1", 1);
             nSimulation::setAnswer(modulePath(1), 0x226008, nSimulation::answerFailing(317));
         },
         "request 0x226008 failed with error 317, which no NTSTATUS gives"},
        {"a failure that leaves no error number",
         [] {
             addAnsweringModule(1, "ACME", "X-1", 1);
             nSimulation::setAnswer(modulePath(1), 0x226000, nSimulation::answerFailing(0));
         },
         "request 0x226000 failed with error 0, which no NTSTATUS gives"},
        {"a lone surrogate in the manufacturer name",
         [] {
             addAnsweringModule(1, "ACME", "X-1", 1);
             nSimulation::setAnswer(modulePath(1), 0x226004,
                                    nSimulation::answerAtOnce(driverText(u"AB\xD800")));
         },
         "its manufacturer name holds a lone surrogate"},
        {"a hardware ID with a space", [] { addModuleWithHardwareId(1, "QVSIM\\TWO WORDS"); },
         "its hardware ID is not 1 to 200 printable characters without spaces or commas"},
        {"a module without a driver", [] { nSimulation::addDevice(moduleDevice(1)); },
         "it cannot be opened (status -52006)"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        c.script();
        addAnsweringModule(2, "ACME", "X-1", 3);
        const tChassisCopy copy = captureChassis();
        ASSERT_EQ(copy.unread.size(), 1u);
        EXPECT_EQ(copy.unread[0].index, 1u);
        EXPECT_EQ(copy.unread[0].path, modulePath(1));
        EXPECT_EQ(copy.unread[0].reason, c.reason);
        EXPECT_EQ(copy.modules.size(), 2u);
        EXPECT_EQ(parsed(chassisText(copy.modules)).modules.size(), copy.modules.size());
        capture.takePieces();
    }
}

// The NTSTATUS of an error number is a usual one the system turns into it,
// else the lowest, errors before warnings; none for "no mapping", no error
// or one the system never gives.
TEST(NtStatusOfError, isAStatusGivingTheError) {
    EXPECT_EQ(nCapture::ntStatusOfError(1117), 0xC0000185u);
    EXPECT_EQ(nCapture::ntStatusOfError(31), 0xC0000001u);
    EXPECT_EQ(nCapture::ntStatusOfError(234), 0x80000005u);
    EXPECT_EQ(nCapture::ntStatusOfError(40), 0xC0000200u); // no usual one
    for (const std::uint32_t none : {0u, 317u, 9999u}) {
        EXPECT_EQ(nCapture::ntStatusOfError(none), 0u) << none;
    }
}
