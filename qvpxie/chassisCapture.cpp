// SPDX-License-Identifier: MIT
#include "qvpxie/chassisCapture.h"

#include "chassisFormat/chassisText.h"
#include "platform/platform.h"
#include "protons/driver/win32U/tDeviceFinder.h"
#include "protons/driver/win32U/tDeviceProxy.h"
#include "quarks/tStatus.h"
#include "qvpxie/ntStatusOfError.h"
#include "source/peripheralModuleClass.h"

#include <algorithm>
#include <cstdio>

namespace nCapture {

using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::nQVBRIX000::tArray;
using nQVDORVAX_1_3::nQVBRIX000::tDevice;
using nQVDORVAX_1_3::nQVBRIX000::tDeviceFinder;
using nQVDORVAX_1_3::nQVBRIX000::tDeviceProxy;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorIoPending = 997;
constexpr std::uint32_t kNameUnits = 255;

std::string requestText(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(code));
    return text;
}

// A text property of the device behind the path, up to its first NUL unit
// (of a list, its first text); false, with the reason, when it cannot be
// read.
bool readText(const std::string& path, std::uint32_t property, std::u16string& text,
              std::string& reason) {
    std::vector<char16_t> units;
    for (int reads = 0; reads < 4; ++reads) {
        std::uint32_t required = 0;
        const auto bytes = static_cast<std::uint32_t>(units.size() * sizeof(char16_t));
        nPlatform::setLastError(0);
        if (nPlatform::readInterfaceDeviceText(kPeripheralModuleInterfaceClass, path.c_str(),
                                               property, units.data(), bytes, &required)) {
            const std::size_t written = std::min<std::size_t>(required / 2, units.size());
            const char16_t* first = units.data();
            text.assign(first, std::find(first, first + written, u'\0'));
            return true;
        }
        const std::uint32_t error = nPlatform::lastError();
        if (error != kErrorInsufficientBuffer || required <= bytes) {
            reason = "its property " + std::to_string(property) + " cannot be read (error " +
                     std::to_string(error) + ")";
            return false;
        }
        units.assign(required / 2 + 1, u'\0');
    }
    reason = "its property " + std::to_string(property) + " keeps growing";
    return false;
}

bool hasLoneSurrogate(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i; // a pair
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// The hardware ID as the chassis description holds one: printable ASCII
// without spaces or commas.
bool asHardwareId(const std::u16string& units, std::string& hardwareId) {
    hardwareId.clear();
    for (const char16_t unit : units) {
        if (unit <= 0x20 || unit >= 0x7F || unit == u',') {
            return false;
        }
        hardwareId += static_cast<char>(unit);
    }
    return !hardwareId.empty();
}

std::u16string nameOf(const char16_t (&units)[kNameUnits]) {
    return std::u16string(units, std::find(units, units + kNameUnits, u'\0'));
}

// Takes one opened module; false, with the reason, when the chassis
// description cannot hold what it answered.
bool takeModule(const tDeviceProxy& proxy, const std::string& path, tCapturedModule& module,
                std::string& reason) {
    char16_t names[2][kNameUnits] = {};
    void* const outputs[3] = {module.identity.data(), names[0], names[1]};
    const std::uint32_t sizes[3] = {24, sizeof names[0], sizeof names[1]};
    for (std::size_t request = 0; request < 3; ++request) {
        std::uint32_t error = 0;
        bool waited = false;
        if (ask(proxy.getHandle(), kRequestCodes[request], outputs[request], sizes[request], error,
                waited)) {
            continue;
        }
        module.failures[request] = ntStatusOfError(error);
        if (module.failures[request] == 0) {
            reason = "request " + requestText(kRequestCodes[request]) + " failed with error " +
                     std::to_string(error) + ", which no NTSTATUS gives";
            return false;
        }
    }
    module.manufacturer = module.failures[1] == 0 ? nameOf(names[0]) : std::u16string();
    module.device = module.failures[2] == 0 ? nameOf(names[1]) : std::u16string();
    if (module.failures[0] != 0) {
        module.identity.fill(0);
    }
    std::u16string hardwareIds;
    if (!readText(path, nPlatform::kPropertyDeviceDescription, module.description, reason) ||
        !readText(path, nPlatform::kPropertyHardwareId, hardwareIds, reason)) {
        return false;
    }
    // What a chassis description can hold: a hardware ID of 1 to 200
    // printable characters, texts of at most 255 units, no lone surrogate.
    if (!asHardwareId(hardwareIds, module.hardwareId) || module.hardwareId.size() > 200) {
        reason = "its hardware ID is not 1 to 200 printable characters without spaces or commas";
        return false;
    }
    if (module.description.size() > kNameUnits) {
        reason = "its description is longer than 255 UTF-16 units";
        return false;
    }
    const std::pair<const char*, const std::u16string*> texts[] = {
        {"description", &module.description},
        {"manufacturer name", &module.manufacturer},
        {"device name", &module.device}};
    for (const auto& text : texts) {
        if (hasLoneSurrogate(*text.second)) {
            reason = std::string("its ") + text.first + " holds a lone surrogate";
            return false;
        }
    }
    return true;
}

} // namespace

bool ask(nPlatform::tHandle file, std::uint32_t code, void* output, std::uint32_t size,
         std::uint32_t& error, bool& waited) {
    nPlatform::tOverlapped overlapped{};
    std::uint32_t bytes = 0;
    waited = false;
    nPlatform::setLastError(0);
    if (nPlatform::deviceIoControl(file, code, nullptr, 0, output, size, &bytes, &overlapped)) {
        return true;
    }
    error = nPlatform::lastError();
    if (error != kErrorIoPending) {
        return false;
    }
    waited = true;
    nPlatform::setLastError(0);
    if (nPlatform::waitForRequest(file, &overlapped, &bytes)) {
        return true;
    }
    error = nPlatform::lastError();
    return false;
}

std::int32_t visitModules(const tModuleVisit& visit) {
    tStatus status;
    tArray<tDevice> devices;
    tDeviceFinder().findDevices(nullptr, &kPeripheralModuleInterfaceClass, devices, status);
    std::size_t index = 0;
    for (const tDevice& found : devices) {
        tStatus openStatus;
        tDeviceProxy proxy(openStatus);
        proxy.open(found, openStatus);
        visit(index++, found.getPath(), openStatus.isFatal() ? nullptr : &proxy,
              openStatus.getCode());
    }
    return status.getCode();
}

tChassisCopy captureChassis() {
    tChassisCopy copy;
    copy.findStatus = visitModules([&copy](std::size_t index, const std::string& path,
                                           const tDeviceProxy* proxy, std::int32_t openStatus) {
        tCapturedModule module;
        std::string reason;
        if (proxy == nullptr) {
            reason = "it cannot be opened (status " + std::to_string(openStatus) + ")";
        } else if (takeModule(*proxy, path, module, reason)) {
            copy.modules.push_back(module);
        }
        if (!reason.empty()) {
            copy.unread.push_back({index, path, reason});
        }
    });
    return copy;
}

std::string chassisText(const std::vector<tCapturedModule>& modules) {
    std::vector<nChassis::tModuleDescription> described(modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const tCapturedModule& module = modules[i];
        nChassis::tModuleDescription& description = described[i];
        description.hardwareId = module.hardwareId;
        description.description = module.description;
        description.identity = module.identity;
        description.manufacturer = module.manufacturer;
        description.device = module.device;
        for (std::size_t request = 0; request < module.failures.size(); ++request) {
            if (module.failures[request] != 0) {
                description.answers[request] = {QVSIM_ANSWER_FAIL, module.failures[request]};
            }
        }
    }
    return nChassis::chassisText(described);
}

} // namespace nCapture
