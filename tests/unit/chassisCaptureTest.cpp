// SPDX-License-Identifier: MIT
// The host tool's chassis capture over simulated modules: what it takes of
// each module, what it leaves out and why, and that its text installs as
// the chassis it came from.
#include "qvpxie/chassisCapture.h"
#include "chassisFormat/tChassisDescription.h"
#include "qvpxie/ntStatusOfError.h"
#include "tests/unit/attachedLibrary.h"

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

// The driver of the module at slot answers all three requests at once.
void answerAll(int slot) {
    nSimulation::setAnswer(
        modulePath(slot), 0x226000,
        nSimulation::answerAtOnce(identityBytes(static_cast<std::uint8_t>(slot))));
    nSimulation::setAnswer(modulePath(slot), 0x226004,
                           nSimulation::answerAtOnce(driverText("ACME")));
    nSimulation::setAnswer(modulePath(slot), 0x226008,
                           nSimulation::answerAtOnce(driverText("X-1")));
}

// A module at slot on a device of the given hardware ID, answering all three.
void addModuleWithHardwareId(int slot, const std::string& hardwareId) {
    nSimulation::addDevice(moduleDevice(slot, "Module", hardwareId));
    answerAll(slot);
}

// The bytes of UTF-16 units, little-endian, without a terminator.
std::string utf16Bytes(const std::u16string& units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Captures a chassis of one module, expected to be left out: its reason.
std::string reasonLeftOut() {
    const tChassisCopy copy = captureChassis();
    EXPECT_TRUE(copy.modules.empty());
    return copy.unread.size() == 1 ? copy.unread[0].reason : "not one module left out";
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

// The capture asks each module exactly what the library asks: no input, and
// the library's output sizes.
TEST_F(ChassisCapture, sendsTheLibrarysRequests) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    ASSERT_EQ(captureChassis().modules.size(), 1u);
    const std::vector<nSimulation::tRequest> sent = nSimulation::sentRequests();
    ASSERT_EQ(sent.size(), 3u);
    const std::uint32_t sizes[3] = {24, 510, 510};
    for (std::size_t request = 0; request < 3; ++request) {
        EXPECT_EQ(sent[request].code, nCapture::kRequestCodes[request]);
        EXPECT_EQ(sent[request].inputSize, 0u);
        EXPECT_EQ(sent[request].outputSize, sizes[request]);
    }
}

// A request that fails after its driver wrote data (a warning's partial
// answer) leaves only its own field unknown: zeros for the identity, no text
// for a name.
TEST_F(ChassisCapture, aFailedRequestLeavesOnlyItsOwnFieldEmpty) {
    const std::string outputs[3] = {identityBytes(7), driverText("ACME"), driverText("X-1")};
    for (std::size_t failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        nSimulation::reset();
        nSimulation::addDevice(moduleDevice(0));
        for (std::size_t request = 0; request < 3; ++request) {
            nSimulation::setAnswer(modulePath(0), nCapture::kRequestCodes[request],
                                   request == failing
                                       ? nSimulation::answerFailing(234, outputs[request])
                                       : nSimulation::answerAtOnce(outputs[request]));
        }
        const tChassisCopy copy = captureChassis();
        ASSERT_EQ(copy.modules.size(), 1u);
        const nCapture::tCapturedModule& module = copy.modules[0];
        for (std::size_t request = 0; request < 3; ++request) {
            EXPECT_EQ(module.failures[request], request == failing ? 0x80000005u : 0u) << request;
        }
        EXPECT_EQ(std::string(module.identity.begin(), module.identity.end()),
                  failing == 0 ? std::string(24, '\0') : outputs[0]);
        EXPECT_EQ(module.manufacturer, failing == 1 ? u"" : u"ACME");
        EXPECT_EQ(module.device, failing == 2 ? u"" : u"X-1");
    }
}

// A description or hardware ID that cannot be read leaves the module out
// with the reason, after a bounded number of reads: a size query and one
// read per property, four at most for one that grows at every read. An error
// left over from an earlier call is not taken for the read's own.
TEST_F(ChassisCapture, aPropertyThatCannotBeReadLeavesTheModuleOut) {
    struct tCase {
        const char* label;
        bool description; // else the hardware IDs
        nSimulation::tProperty property;
        const char* reason;
        unsigned reads;
    };
    const tCase cases[] = {
        {"description fails", true, nSimulation::failing(13),
         "its property 0 cannot be read (error 13)", 1},
        {"hardware IDs fail", false, nSimulation::failing(13),
         "its property 1 cannot be read (error 13)", 2 + 1},
        {"description vanished", true, nSimulation::vanished(),
         "its property 0 cannot be read (error 122)", 1},
        {"description grows", true, nSimulation::growing(), "its property 0 keeps growing", 4},
        {"hardware IDs grow", false, nSimulation::growing(), "its property 1 keeps growing", 2 + 4},
        {"description fails leaving no error", true, nSimulation::unsupported(),
         "its property 0 cannot be read (error 0)", 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::tSimulatedDevice device = moduleDevice(0);
        (c.description ? device.wideDescription : device.wideHardwareIds) = c.property;
        nSimulation::addDevice(device);
        answerAll(0);
        // The last request fails: its error number is the one left over.
        nSimulation::setAnswer(modulePath(0), 0x226008, nSimulation::answerFailing(1117));
        EXPECT_EQ(reasonLeftOut(), c.reason);
        EXPECT_EQ(nSimulation::callCount(nSimulation::tOperation::readInterfaceDeviceText),
                  c.reads);
        capture.takePieces();
    }
}

// A description is taken up to its first NUL or its end, a last odd byte
// (half a unit) dropped; of the hardware IDs the first.
TEST_F(ChassisCapture, takesATextUpToItsEnd) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"NUL-ended", utf16Bytes(std::u16string(u"ABC\0D", 5))},
        {"without a NUL", utf16Bytes(u"ABC")},
        {"an odd number of bytes", utf16Bytes(u"ABCD").substr(0, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::tSimulatedDevice device = moduleDevice(0, "Module", "ACME\\ONE");
        device.wideDescription = nSimulation::rawBytes(c.bytes);
        nSimulation::addDevice(device);
        answerAll(0);
        const tChassisCopy copy = captureChassis();
        ASSERT_EQ(copy.modules.size(), 1u);
        EXPECT_EQ(copy.modules[0].description, u"ABC");
        EXPECT_EQ(copy.modules[0].hardwareId, "ACME\\ONE");
        capture.takePieces();
    }
}

// The edges of what a chassis description holds: a hardware ID of 1 to 200
// printable ASCII characters, a description and names of at most 255 units
// (a name that fills its 255 units has no NUL). What is taken reads back.
TEST_F(ChassisCapture, takesWhatAChassisDescriptionHoldsToItsEdges) {
    const std::string notAnId =
        "its hardware ID is not 1 to 200 printable characters without spaces or commas";
    const struct {
        const char* label;
        std::string hardwareId;
        std::string description;
        const char* reason; // empty: taken
    } cases[] = {
        {"200 characters", std::string(200, 'H'), "Module", ""},
        {"201 characters", std::string(201, 'H'), "Module", notAnId.c_str()},
        {"the first and last printable", "!~", "Module", ""},
        {"a DEL", "ACME\x7F", "Module", notAnId.c_str()},
        {"a description of 255 units", "ACME", std::string(255, 'D'), ""},
        {"a description of 256 units", "ACME", std::string(256, 'D'),
         "its description is longer than 255 UTF-16 units"},
    };
    // 300 units answered: the name fills the output buffer, without its NUL.
    const std::string longName(255, 'N');
    const std::string longAnswer = utf16Bytes(std::u16string(300, u'N'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::addDevice(moduleDevice(0, c.description, c.hardwareId));
        answerAll(0);
        for (const std::uint32_t code : {0x226004u, 0x226008u}) {
            nSimulation::setAnswer(modulePath(0), code, nSimulation::answerAtOnce(longAnswer));
        }
        const tChassisCopy copy = captureChassis();
        if (*c.reason != '\0') {
            ASSERT_EQ(copy.unread.size(), 1u);
            EXPECT_EQ(copy.unread[0].reason, c.reason);
            EXPECT_TRUE(copy.modules.empty());
            continue;
        }
        EXPECT_TRUE(copy.unread.empty());
        ASSERT_EQ(copy.modules.size(), 1u);
        const nChassis::tModuleDescription taken = parsed(chassisText(copy.modules)).modules.at(0);
        EXPECT_EQ(taken.hardwareId, c.hardwareId);
        EXPECT_EQ(latin1(taken.description), c.description);
        EXPECT_EQ(latin1(taken.manufacturer), longName);
        EXPECT_EQ(latin1(taken.device), longName);
        capture.takePieces();
    }
}

// A name is refused for a surrogate that is not half of a pair, and taken
// with pairs, at each edge of the surrogate ranges.
TEST_F(ChassisCapture, refusesANameWithALoneSurrogate) {
    const struct {
        std::u16string name;
        bool taken;
    } cases[] = {
        {u"\xD800\xDC00", true},  {u"\xDBFF\xDFFF", true},  {u"\xFF21\xD83D\xDE00", true},
        {u"\xD7FF\xE000", true},  {u"\xDFFF", false},       {u"\xD7FF\xDC00", false},
        {u"\xDC00\xDC00", false}, {u"\xD800\xDBFF", false}, {u"\xD800\xE000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.name.begin(), c.name.end())));
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        nSimulation::setAnswer(modulePath(0), 0x226008,
                               nSimulation::answerAtOnce(driverText(c.name)));
        const tChassisCopy copy = captureChassis();
        if (!c.taken) {
            ASSERT_EQ(copy.unread.size(), 1u);
            EXPECT_EQ(copy.unread[0].reason, "its device name holds a lone surrogate");
            continue;
        }
        ASSERT_EQ(copy.modules.size(), 1u);
        EXPECT_EQ(parsed(chassisText(copy.modules)).modules.at(0).device, c.name);
    }
}

// ask tells whether it waited and, on a failure, the error number the system
// left for it: 0 when it left none, whatever the thread held before.
TEST_F(ChassisCapture, askGivesTheRequestsOwnOutcome) {
    const struct {
        const char* label;
        nSimulation::tAnswer answer;
        bool answered;
        bool waited;
        std::uint32_t error; // when not answered
    } cases[] = {
        {"answered at once", nSimulation::answerAtOnce(identityBytes(3)), true, false, 0},
        {"answered after a wait", nSimulation::answerLater(identityBytes(3)), true, true, 0},
        {"fails at once", nSimulation::answerFailing(1117), false, false, 1117},
        {"its wait fails", nSimulation::answerLaterFailing(1117), false, true, 1117},
        {"fails leaving no error", nSimulation::answerFailingWithoutError(), false, false, 0},
        {"its wait fails leaving no error", nSimulation::answerLaterFailingWithoutError(), false,
         true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        nSimulation::setAnswer(modulePath(0), 0x226000, c.answer);
        const nPlatform::tHandle file = nPlatform::openDeviceFile(modulePath(0).c_str());
        ASSERT_NE(file, nPlatform::invalidHandle());
        std::string output(24, '\0');
        std::uint32_t error = 5;
        bool waited = !c.waited;
        nSimulation::setLastError(5);
        EXPECT_EQ(nCapture::ask(file, 0x226000, &output[0], 24, error, waited), c.answered);
        nPlatform::closeHandle(file);
        EXPECT_EQ(waited, c.waited);
        if (c.answered) {
            EXPECT_EQ(output, identityBytes(3));
        } else {
            EXPECT_EQ(error, c.error);
        }
        const std::vector<nSimulation::tRequest> sent = nSimulation::sentRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].inputSize, 0u);
        EXPECT_EQ(sent[0].outputSize, 24u);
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
