// SPDX-License-Identifier: MIT
#include "protons/driver/win32U/tDeviceProxy.h"
#include "tests/unit/deviceScenario.h"

#include <cstring>
#include <string>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::tDevice;
using nQVDORVAX_1_3::nQVBRIX000::tDeviceProxy;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;
using ::testing::HasSubstr;

namespace {

// Drives a device proxy against simulated modules and compares what it leaves behind: the status's
// code, file and line, the trace text, and the simulation's counts of open files and requests. A
// path becomes a descriptor, open turns that into a device file, and deviceControl sends a request
// whose answer the test arranged beforehand with setAnswer. The proxies are locals of the test
// bodies, so they are destroyed before the fixture's TearDown checks that no file or request is
// left. Broken preconditions end the process and are tested apart, in a death test.
const char* kProxyFile = "protons/driver/win32U/tDeviceProxy.h";

// The path's characters stay valid for the whole open call even when the argument is a temporary
// string, because temporaries live to the end of the full expression. Do not keep the returned
// descriptor longer than the string.
tDevice descriptor(const std::string& path) {
    return tDevice(nQVBRIXS100_tDevice{}, path.c_str(), "Module",
                   nQVDORVAX_1_3::kPeripheralModuleInterfaceClass);
}

class DeviceProxy : public tDeviceTest {
protected:
    // The base set-up runs first; the module is then added, so modulePath(0) can be opened in each
    // test of this fixture.
    void SetUp() override {
        tDeviceTest::SetUp();
        nSimulation::addModule(modulePath(0));
    }
    // Taking the pieces also empties the capture, so a second call returns only what was traced
    // since the first. The tests that loop rely on this to compare one pass at a time.
    std::vector<std::string> messages() {
        std::vector<std::string> found;
        for (const std::string& piece : capture.takePieces()) {
            found.push_back(messageOf(piece));
        }
        return found;
    }
};

} // namespace

TEST_F(DeviceProxy, aNewProxyIsClosedAndClosingItDoesNothing) {
    {
        tStatus status;
        tDeviceProxy proxy(status);
        EXPECT_FALSE(proxy.isOpened());
        proxy.close();
    }
    // The proxy has been destroyed by now, so these counts cover its destructor as well as the
    // explicit close.
    EXPECT_EQ(nSimulation::callCount(tOperation::openDeviceFile), 0u);
    EXPECT_EQ(nSimulation::releaseFaultCount(), 0);
}

TEST_F(DeviceProxy, openingTracesItsOutcome) {
    // A warning already in the status does not make the open fail.
    for (const std::int32_t held : {0, 52011}) {
        tStatus status;
        status.setCode(held, "qvdorvaxu", "x.cpp", 1);
        tDeviceProxy proxy(status);
        proxy.open(descriptor(modulePath(0)), status);
        EXPECT_TRUE(proxy.isOpened());
        EXPECT_EQ(status.getCode(), held);
        EXPECT_EQ(messages(),
                  std::vector<std::string>{"Opening \"" + modulePath(0) + "\": success\n"});
        // Still one on the second pass: the proxy of the first pass closed its file when it went
        // out of scope.
        EXPECT_EQ(nSimulation::openDeviceFileCount(), 1);
    }
    // No close was called above; the destructor alone brought the count back to zero.
    EXPECT_EQ(nSimulation::openDeviceFileCount(), 0);
}

TEST_F(DeviceProxy, aPathThatDoesNotExistIsNotFound) {
    tStatus status;
    tDeviceProxy proxy(status);
    proxy.open(descriptor("\\\\?\\no#such#device"), status);
    EXPECT_FALSE(proxy.isOpened());
    EXPECT_EQ(status.getCode(), kStatusResourceNotFound);
    EXPECT_STREQ(status.getFileName(), kProxyFile);
    const std::vector<std::string> lines = messages();
    ASSERT_EQ(lines.size(), 2u);
    // The line number is read back from the status instead of being written here, so the trace and
    // the status must name the same statement, and edits to the header do not break the test.
    EXPECT_EQ(lines[0], "translateOSToPALStatus(): win32Status: 2 from " + std::string(kProxyFile) +
                            ":" + std::to_string(status.getLineNumber()) +
                            " => brixStatus: -52006\n");
    EXPECT_EQ(lines[1], "Opening \"\\\\?\\no#such#device\": failed\n");
}

TEST_F(DeviceProxy, aStatusHoldingAnErrorNeitherOpensNorSends) {
    tStatus status;
    status.setCode(-52010, "qvdorvaxu", "x.cpp", 1);
    tDeviceProxy proxy(status);
    proxy.open(descriptor(modulePath(0)), status);
    EXPECT_FALSE(proxy.isOpened());
    char output[24];
    // With an error held, the call returns 0 although the proxy is closed. With a successful
    // status the same call stops the process, as the death test at the end shows.
    EXPECT_EQ(proxy.deviceControl(0x226000, nullptr, 0, output, sizeof output, status), 0u);
    EXPECT_EQ(nSimulation::callCount(tOperation::openDeviceFile), 0u);
    EXPECT_EQ(nSimulation::callCount(tOperation::deviceIoControl), 0u);
    EXPECT_TRUE(capture.takePieces().empty());
    EXPECT_EQ(status.getCode(), -52010);
}

TEST_F(DeviceProxy, requestsCompletedAtOnceOrLater) {
    const std::string path = modulePath(0);
    nSimulation::setAnswer(path, 0x226000, nSimulation::answerAtOnce("identity", 24));
    nSimulation::setAnswer(path, 0x226004, nSimulation::answerLater("later"));
    tStatus status;
    tDeviceProxy proxy(status);
    proxy.open(descriptor(path), status);
    char output[32] = {};
    EXPECT_EQ(proxy.deviceControl(0x226000, nullptr, 0, output, 24, status), 24u);
    EXPECT_STREQ(output, "identity");
    // Without this the second answer would look wrong: its five bytes carry no NUL, and "later"
    // written over "identity" would read "laterity".
    std::memset(output, 0, sizeof output);
    EXPECT_EQ(proxy.deviceControl(0x226004, nullptr, 0, output, sizeof output, status), 5u);
    EXPECT_STREQ(output, "later");
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(nSimulation::outstandingRequestCount(), 0);
}

TEST_F(DeviceProxy, failedRequestsAndWaits) {
    const std::string path = modulePath(0);
    nSimulation::setAnswer(path, 0x226004, nSimulation::answerFailing(1117));
    // This request is accepted and fails only while being waited for, unlike the one above, which
    // fails when it is sent.
    nSimulation::setAnswer(path, 0x226008, nSimulation::answerLaterFailing(31));
    struct tCase {
        std::uint32_t code;
        std::int32_t status;
    };
    // A failed request is translated; a failed wait is the proxy's own fault.
    // Neither reports a byte written.
    for (const tCase& c :
         {tCase{0x226004, kStatusHardwareFault}, tCase{0x226008, kStatusSoftwareFault}}) {
        tStatus status;
        tDeviceProxy proxy(status);
        proxy.open(descriptor(path), status);
        char output[510];
        EXPECT_EQ(proxy.deviceControl(c.code, nullptr, 0, output, sizeof output, status), 0u);
        EXPECT_EQ(status.getCode(), c.status);
        EXPECT_STREQ(status.getFileName(), kProxyFile);
        // A failed request does not close the proxy.
        EXPECT_TRUE(proxy.isOpened());
    }
    capture.takePieces();
}

// A failed open or request whose error number says success or "pending",
// or that leaves no number of its own after an earlier call's error, is
// still an error: the table's default, at the statement that met it, and
// traced as such. A request never reaches a device that did not open.
TEST_F(DeviceProxy, failuresThatLeaveNoErrorAreHardwareFaults) {
    const std::string path = modulePath(0);
    tStatus notFound;
    tDeviceProxy(notFound).open(descriptor("\\?\no#such#device"), notFound);
    // The line a failed open records is learned from the proxy itself; the injected failures below
    // must report the same one.
    const std::uint32_t openLine = notFound.getLineNumber();
    // Drops the lines of that first open, so the loop's exact comparison sees only its own.
    capture.takePieces();
    for (const std::uint32_t error : {0u, 997u, nSimulation::kKeepLastError}) {
        SCOPED_TRACE(error);
        tStatus status;
        tDeviceProxy proxy(status);
        nSimulation::injectFailure(tOperation::openDeviceFile, 1, error);
        // Stands for the error of some earlier call. With kKeepLastError the failing open sets no
        // number, and the trace must show 0, not this 5.
        nSimulation::setLastError(5);
        proxy.open(descriptor(path), status);
        EXPECT_FALSE(proxy.isOpened());
        EXPECT_EQ(status.getCode(), kStatusHardwareFault);
        EXPECT_STREQ(status.getFileName(), kProxyFile);
        EXPECT_EQ(status.getLineNumber(), openLine);
        // The trace prints the number in hexadecimal: 997 is 3 * 256 + 14 * 16 + 5, hence 3e5.
        const std::string translated = "translateOSToPALStatus(): win32Status: " +
                                       (error == 997 ? std::string("3e5") : std::string("0")) +
                                       " from " + kProxyFile + ":";
        EXPECT_EQ(messages(), (std::vector<std::string>{translated + std::to_string(openLine) +
                                                            " => brixStatus: -52003\n",
                                                        "Opening \"" + path + "\": failed\n"}));

        nSimulation::setAnswer(path, 0x226000, nSimulation::answerFailing(error));
        tStatus requestStatus;
        tDeviceProxy opened(requestStatus);
        // The injected failure was used up by the first open, so this one succeeds and its line
        // comes first in requestLines.
        opened.open(descriptor(path), requestStatus);
        char output[24];
        nSimulation::setLastError(5);
        opened.deviceControl(0x226000, nullptr, 0, output, sizeof output, requestStatus);
        const std::vector<std::string> requestLines = messages();
        if (error == 997) {
            // "Pending" with nothing pending: the wait fails, untranslated.
            EXPECT_EQ(requestStatus.getCode(), kStatusSoftwareFault);
            EXPECT_EQ(requestLines.size(), 1u); // the opening line alone
        } else {
            EXPECT_EQ(requestStatus.getCode(), kStatusHardwareFault);
            // Must be an ASSERT: the next check reads element 1, which a shorter list does not
            // have.
            ASSERT_EQ(requestLines.size(), 2u);
            EXPECT_EQ(requestLines[1], translated + std::to_string(requestStatus.getLineNumber()) +
                                           " => brixStatus: -52003\n");
        }
        EXPECT_STREQ(requestStatus.getFileName(), kProxyFile);
    }
}

TEST_F(DeviceProxy, closingTwiceClosesOnce) {
    tStatus status;
    tDeviceProxy proxy(status);
    proxy.open(descriptor(modulePath(0)), status);
    proxy.close();
    // A second release of the same file would show up in the release fault count below.
    proxy.close();
    EXPECT_FALSE(proxy.isOpened());
    EXPECT_EQ(nSimulation::openDeviceFileCount(), 0);
    EXPECT_EQ(nSimulation::releaseFaultCount(), 0);
    capture.takePieces();
}

class DeviceProxyContract : public tDeathTest {};

TEST_F(DeviceProxyContract, openingAnOpenProxyOrSendingOnAClosedOneStops) {
    // This fixture derives from tDeathTest, not from DeviceProxy, so the module has to be added
    // here.
    nSimulation::addModule(modulePath(0));
    const auto openTwice = [] {
        tStatus status;
        tDeviceProxy proxy(status);
        proxy.open(descriptor(modulePath(0)), status);
        proxy.open(descriptor(modulePath(0)), status);
    };
    // The statement runs in a child process, so the file it opens is never counted in this one.
    EXPECT_DEATH(openTwice(), HasSubstr("ASSERTION FAILED: REQUIRE (!isOpened())\n"));
    const auto sendClosed = [] {
        tStatus status;
        tDeviceProxy proxy(status);
        char output[24];
        proxy.deviceControl(0x226000, nullptr, 0, output, sizeof output, status);
    };
    EXPECT_DEATH(sendClosed(), HasSubstr("ASSERTION FAILED: REQUIRE (isOpened())\n"));
}
