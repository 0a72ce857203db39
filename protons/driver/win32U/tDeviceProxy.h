// SPDX-License-Identifier: MIT
// One opened device: opens a device path, sends it control requests and
// waits for their completion, and closes it again.
#ifndef QVDORVAXU_PROTONS_DRIVER_WIN32U_TDEVICEPROXY_H
#define QVDORVAXU_PROTONS_DRIVER_WIN32U_TDEVICEPROXY_H

#include "platform/platform.h"
#include "protons/status/win32U/translateWin32Status.h"
#include "quarks/tDevice.h"
#include "quarks/tStatus.h"
#include "trace/assertionReports.h"
#include "trace/tTrace.h"

#include <cstdint>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tDeviceProxy {
public:
    // Not open; the status is not used.
    explicit tDeviceProxy(tStatus&) noexcept : handle(nPlatform::invalidHandle()) {}
    ~tDeviceProxy() { close(); }
    tDeviceProxy(const tDeviceProxy&) = delete;
    tDeviceProxy& operator=(const tDeviceProxy&) = delete;

    // Any handle but the invalid one counts as open, 0 included.
    bool isOpened() const noexcept { return handle != nPlatform::invalidHandle(); }
    // The device file, for a caller that needs the system's own error
    // numbers of its requests; the proxy still owns it.
    nPlatform::tHandle getHandle() const noexcept { return handle; }

    // Opens the device's path for overlapped reading and writing.
    void open(const tDevice& device, tStatus& status) noexcept {
        if (status.isFatal()) {
            return;
        }
        REQUIRE(!isOpened());
        const char* path = device.getPath();
        nPlatform::setLastError(0);
        handle = nPlatform::openDeviceFile(path);
        if (!isOpened()) {
            // Always an error, whatever number the system left: the refresh
            // must never go on to a device that is not open.
            translateOSFailure(nPlatform::lastError(), status, __FILE__, __LINE__);
        }
        getTrace()
            .beginLine(kComponentName, __LINE__, __FILE__, 105, 0)
            .tracef("Opening \"%s\": %s", path, status.isFatal() ? "failed" : "success")
            .endLine();
    }

    // Sends a control request and waits until it is complete; returns the
    // number of bytes the driver reported as written.
    std::uint32_t deviceControl(std::uint32_t code, const void* input, std::uint32_t inputSize,
                                void* output, std::uint32_t outputSize, tStatus& status) noexcept {
        std::uint32_t bytesReturned = 0;
        // No event: the completion is awaited on the device handle itself.
        nPlatform::tOverlapped overlapped{};
        if (status.isFatal()) {
            return 0;
        }
        REQUIRE(isOpened());
        nPlatform::setLastError(0);
        if (!nPlatform::deviceIoControl(handle, code, input, inputSize, output, outputSize,
                                        &bytesReturned, &overlapped)) {
            const std::uint32_t error = nPlatform::lastError();
            if (error == kErrorIoPending) {
                // A pending request is waited for, never reported as a warning.
                if (!nPlatform::waitForRequest(handle, &overlapped, &bytesReturned)) {
                    QV_SET_STATUS(status, kStatusSoftwareFault);
                }
            } else {
                // A failed request is an error even when the number says
                // otherwise: its output was never filled.
                translateOSFailure(error, status, __FILE__, __LINE__);
            }
        }
        return bytesReturned;
    }

    void close() noexcept {
        if (isOpened()) {
            nPlatform::closeHandle(handle);
            handle = nPlatform::invalidHandle();
        }
    }

private:
    static constexpr std::uint32_t kErrorIoPending = 997;

    nPlatform::tHandle handle;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
