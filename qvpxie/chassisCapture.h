// SPDX-License-Identifier: MIT
// Takes a copy of the chassis present: the modules' interfaces as the
// library's device finder lists them, each opened through the library's
// device proxy and asked the three requests the library sends, with the
// device's description and hardware ID. What is taken is what a chassis
// description holds, so that the simulated chassis can replay it.
#ifndef QVDORVAXU_QVPXIE_CHASSISCAPTURE_H
#define QVDORVAXU_QVPXIE_CHASSISCAPTURE_H

#include "protons/driver/win32U/tDeviceProxy.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nCapture {

// The requests a module answers, in the order the library sends them.
constexpr std::uint32_t kRequestCodes[3] = {0x226000, 0x226004, 0x226008};

struct tCapturedModule {
    std::u16string description;
    std::string hardwareId; // the first of the device's hardware IDs, printable ASCII
    std::array<std::uint8_t, 24> identity{};
    std::u16string manufacturer; // as the driver returned it, up to its first NUL unit
    std::u16string device;
    // Per request: the NTSTATUS it failed with, or 0 when it was answered.
    std::array<std::uint32_t, 3> failures{};
};

// A module left out of the copy, and why.
struct tUnreadModule {
    std::size_t index; // in the order the interfaces were found
    std::string path;
    std::string reason;
};

struct tChassisCopy {
    std::vector<tCapturedModule> modules;
    std::vector<tUnreadModule> unread;
    // The finder's status code: when it is an error, nothing was found.
    std::int32_t findStatus = 0;
};

// Never throws but std::bad_alloc.
tChassisCopy captureChassis();

// The copy as the chassis description text qvsim-setup installs: each
// failed request as "fail:<NTSTATUS>", every other one answered at once.
std::string chassisText(const std::vector<tCapturedModule>& modules);

// Lists the modules' interfaces with the library's device finder and opens
// each with its device proxy, in the order the library meets them. visit
// gets each module's index (from 0) and path, and the proxy when it opened,
// else null and the status code of the failed open. Returns the finder's
// status code: when it is an error, nothing was listed.
using tModuleVisit = std::function<void(std::size_t index, const std::string& path,
                                        const nQVDORVAX_1_3::nQVBRIX000::tDeviceProxy* proxy,
                                        std::int32_t openStatus)>;
std::int32_t visitModules(const tModuleVisit& visit);

// Sends a request on a device file, waiting for it when it pends (waited
// says whether it did). The request goes through the platform itself, not
// the library's proxy, so that a failure's own error number is kept: true
// when answered, otherwise the number in error (0 when the system left none).
bool ask(nPlatform::tHandle file, std::uint32_t code, void* output, std::uint32_t size,
         std::uint32_t& error, bool& waited);

} // namespace nCapture

#endif
