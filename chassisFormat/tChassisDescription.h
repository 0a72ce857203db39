// SPDX-License-Identifier: MIT
// A chassis description: the modules that qvsim-setup installs, read from
// a JSON file and checked in full before anything is installed, and the
// registry values through which each module reaches the driver.
#ifndef QV_CHASSISFORMAT_TCHASSISDESCRIPTION_H
#define QV_CHASSISFORMAT_TCHASSISDESCRIPTION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/driver/qvsimParameters.h"

namespace nChassis {

// How a module answers one request: a QVSIM_ANSWER_... kind and its
// argument (milliseconds for a pending answer, the NTSTATUS of a failure).
struct tAnswer {
    std::uint32_t kind = QVSIM_ANSWER_IMMEDIATE;
    std::uint32_t argument = 0;
};

struct tModuleDescription {
    std::string hardwareId;     // printable ASCII
    std::u16string description; // the device description
    std::array<std::uint8_t, QVSIM_IDENTITY_SIZE> identity{};
    std::u16string manufacturer; // at most QVSIM_NAME_UNITS units
    std::u16string device;
    // For QVSIM_IOCTL_IDENTITY, QVSIM_IOCTL_MANUFACTURER, QVSIM_IOCTL_DEVICE.
    std::array<tAnswer, QVSIM_REQUEST_COUNT> answers{};
};

class tChassisDescription {
public:
    static constexpr std::size_t kMaxModules = 256;
    static constexpr std::uint32_t kMaxPendingMilliseconds = 60000;
    static constexpr const char* kDefaultHardwareId = "QVSIM\\MODULE";
    static constexpr const char16_t* kDefaultDescription = u"Simulated PXI Express module";

    // Reads a description from the file's text (UTF-8, with or without a
    // byte order mark). On any fault returns false and sets error to one
    // line: fileName, the line and column, the module index and the field
    // where there are those, what was found and what is allowed. Two modules
    // of the same identity are a fault. What installs but may not work as
    // meant (a PCI hardware ID under Wine) goes into warnings, one line each.
    static bool parse(const std::string& text, const std::string& fileName,
                      tChassisDescription& result, std::string& error);

    std::vector<tModuleDescription> modules;
    std::vector<std::string> warnings;
};

// Registry value contents for the driver: a text as UTF-16LE bytes without
// NUL, and the answers as little-endian (kind, argument) pairs.
std::vector<std::uint8_t> encodeText(const std::u16string& text);
std::vector<std::uint8_t> encodeAnswers(const std::array<tAnswer, QVSIM_REQUEST_COUNT>& answers);

} // namespace nChassis

#endif
