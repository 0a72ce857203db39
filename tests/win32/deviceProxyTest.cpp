// SPDX-License-Identifier: MIT
// The device proxy on the real device-file calls, under Wine.
#include "protons/driver/win32U/tDeviceProxy.h"
#include "source/peripheralModuleClass.h"
#include "tests/win32/debugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>

using nQVDORVAX_1_3::nQVBRIX000::tDevice;
using nQVDORVAX_1_3::nQVBRIX000::tDeviceProxy;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

// Opens a device path that does not exist through the proxy and follows the failure into both the
// status and the debugger output. The capture must exist before open() so that the trace is
// collected. Win32 error 2 has to arrive as -52006, positioned in the proxy's header.
TEST(RealDeviceProxy, aMissingDeviceIsNotFoundThroughTheTranslation) {
    nDebugOutput::tCapture capture;
    const tDevice device(nQVBRIXS100_tDevice{}, "\\\\?\\root#qvsim#9999#{no-such-interface}", "",
                         nQVDORVAX_1_3::kPeripheralModuleInterfaceClass);
    tStatus status;
    tDeviceProxy proxy(status);
    proxy.open(device, status);
    EXPECT_FALSE(proxy.isOpened());
    EXPECT_EQ(status.getCode(), kStatusResourceNotFound);
    EXPECT_STREQ(status.getFileName(), "protons/driver/win32U/tDeviceProxy.h");
    const std::string output = capture.take();
    // The search text stops at the colon, so the header's line number may change freely.
    EXPECT_NE(output.find("translateOSToPALStatus(): win32Status: 2 from "
                          "protons/driver/win32U/tDeviceProxy.h:"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("=> brixStatus: -52006\n"), std::string::npos) << output;
    EXPECT_NE(output.find(": failed\n"), std::string::npos) << output;
}
