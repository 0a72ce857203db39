// SPDX-License-Identifier: MIT
// Takes a copy of the chassis present: the modules' interfaces as the
// library's device finder lists them, each opened through the library's
// device proxy and asked the three requests the library sends, with the
// device's description and hardware ID. What is taken is what a chassis
// description holds, so that the simulated chassis can replay it.
#ifndef QVDORVAXU_TOOLS_QVPXIE_CHASSISCAPTURE_H
#define QVDORVAXU_TOOLS_QVPXIE_CHASSISCAPTURE_H

#include <array>
#include <cstddef>
#include <cstdint>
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

} // namespace nCapture

#endif
