// SPDX-License-Identifier: MIT
// A module taken out of the running chassis while the library waits for one
// of its requests: the driver ends the pending request as a real driver
// does, as device removed, and the scan ends at once with the status the
// library gives a failed wait for a pending request, instead of waiting out
// the delay or answering with the module's data.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "qvdorvaxu.h"
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/loadedExports.h"
#include "tests/win32/debugOutputCapture.h"

namespace {

using nSimulatedChassis::identity;
using nSimulatedChassis::module;

constexpr DWORD kPendingMilliseconds = 20000;
constexpr DWORD kOpenedWithinMilliseconds = 10000;

struct tCountCall {
    const tQvExports* exports = nullptr;
    int code = 0;
    unsigned int count = 0xDEAD;
    DWORD milliseconds = 0;
};

DWORD WINAPI countModules(void* context) {
    auto* call = static_cast<tCountCall*>(context);
    const DWORD start = GetTickCount();
    call->code = call->exports->getCount("ACME", "X-1", &call->count);
    call->milliseconds = GetTickCount() - start;
    return 0;
}

// Waits until the debugger output shows the device opened; false after the bound.
bool waitUntilOpened(nDebugOutput::tCapture& capture, const std::string& line) {
    std::string trace;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kOpenedWithinMilliseconds) {
        trace += capture.take();
        if (trace.find(line) != std::string::npos) {
            return true;
        }
        Sleep(5);
    }
    return false;
}

TEST(ModuleRemoval, endsTheScanWaitingForTheModule) {
    tQvExports exports{};
    ASSERT_TRUE(nLoadedExports::findAll(LoadLibraryA("qvdorvaxu.dll"), exports))
        << "qvdorvaxu.dll with its five exports";
    ASSERT_EQ(nSimulatedChassis::install(
                  module("ACME", "X-1", identity(18, 0x1),
                         "\"0x226000\": \"pending:" + std::to_string(kPendingMilliseconds) + "\"")),
              0)
        << "qvsim-setup install";

    nDebugOutput::tCapture capture;
    tCountCall call;
    call.exports = &exports;
    HANDLE thread = CreateThread(nullptr, 0, countModules, &call, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The identity request is sent right after the open and pends.
    const bool opened = waitUntilOpened(
        capture, "Opening \"\\\\?\\root#qvsim#0000#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}\": "
                 "success\n");
    EXPECT_TRUE(opened) << "the scan opened the module";
    EXPECT_EQ(nSimulatedChassis::run("unplug 0"), 0) << "qvsim-setup unplug 0";
    const DWORD waited = WaitForSingleObject(thread, kPendingMilliseconds + 10000);
    CloseHandle(thread);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "GetCount returned";

    // The library gives a pending request whose wait fails kStatusSoftwareFault;
    // the driver's device-removed answer given at once is kStatusDeviceRemoved
    // (tFailingRequestTest).
    EXPECT_EQ(call.code, kStatusSoftwareFault);
    EXPECT_EQ(call.count, 0xDEADu) << "no count written";
    EXPECT_LT(call.milliseconds, kPendingMilliseconds / 2) << "the removal ended the wait";

    unsigned int count = 0xDEAD;
    EXPECT_EQ(exports.getCount("ACME", "X-1", &count), kStatusSuccess) << "the next scan";
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(nSimulatedChassis::run("plug 0"), 0) << "qvsim-setup plug 0";
}

} // namespace
