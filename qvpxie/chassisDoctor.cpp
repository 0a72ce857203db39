// SPDX-License-Identifier: MIT
#include "qvpxie/chassisDoctor.h"

#include "platform/platform.h"
#include "protons/status/win32U/translateWin32Status.h"
#include "quarks/tStatus.h"
#include "qvpxie/chassisCapture.h"
#include "source/peripheralModuleClass.h"
#include "source/tDeviceInfo.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace nDoctor {

using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

constexpr std::uint32_t kErrorInsufficientBuffer = 122;

// A fault whose error number is whatever the system left for lastError().
tFault faultAfterCall(const std::string& step, std::int32_t libraryCode) {
    tFault fault;
    fault.step = step;
    fault.error = nPlatform::lastError();
    fault.hasError = fault.error != 0;
    fault.libraryCode = libraryCode;
    return fault;
}

// What the library answers for a failed call that left this error number.
std::int32_t libraryCodeOfFailure(std::uint32_t error) {
    tStatus status;
    nQVDORVAX_1_3::nQVBRIX000::translateOSFailure(error, status, __FILE__, __LINE__);
    return status.getCode();
}

// A registry property read as the library's finder reads it: a size query,
// then reads into a buffer one byte longer than the system is told, regrown
// while the system asks for more room than it has (or there is none yet), a
// bounded number of times. The buffer is the caller's: the finder keeps the
// description's from device to device. False when the library would fail.
bool readProperty(nPlatform::tDeviceSet set, const nPlatform::tDeviceRecord& device,
                  std::uint32_t property, std::vector<char>& buffer, std::string& value) {
    for (int reads = 0; reads < 4; ++reads) {
        std::uint32_t required = 0;
        const auto size = static_cast<std::uint32_t>(buffer.empty() ? 0 : buffer.size() - 1);
        nPlatform::setLastError(0);
        if (nPlatform::readDeviceProperty(
                set, device, property, buffer.empty() ? nullptr : buffer.data(), size, &required)) {
            value.clear();
            if (!buffer.empty()) {
                value.assign(buffer.data(), std::min(required, size));
                value = value.c_str(); // the first text of a list
            }
            return true;
        }
        if (nPlatform::lastError() != kErrorInsufficientBuffer ||
            (required <= size && !buffer.empty())) {
            return false;
        }
        buffer.assign(required + 1u, '\0');
    }
    return false;
}

std::string instanceIdOf(nPlatform::tDeviceSet set, const nPlatform::tDeviceRecord& device) {
    std::uint32_t required = 0;
    nPlatform::readDeviceInstanceId(set, device, nullptr, 0, &required);
    std::vector<char> buffer(required + 1u, '\0');
    if (required == 0 ||
        !nPlatform::readDeviceInstanceId(set, device, buffer.data(), required, nullptr)) {
        return "";
    }
    return buffer.data();
}

// The finder's steps for the device at index and the interface paired with
// it; false at the first fault, which is kept in the module.
bool examineListing(nPlatform::tDeviceSet set, const nPlatform::tDeviceRecord& device,
                    std::uint32_t index, std::vector<char>& descriptionBuffer,
                    tModuleExamination& module) {
    constexpr std::int32_t kSoftwareFault = kStatusSoftwareFault;
    module.faulty = true;
    std::string description;
    if (!readProperty(set, device, nPlatform::kPropertyDeviceDescription, descriptionBuffer,
                      description)) {
        module.fault =
            faultAfterCall("its description (SPDRP_DEVICEDESC) cannot be read", kSoftwareFault);
        return false;
    }
    nPlatform::tInterfaceRecord interfaceRecord{};
    if (!nPlatform::enumerateInterface(set, kPeripheralModuleInterfaceClass, index,
                                       &interfaceRecord)) {
        module.faulty = false;
        module.skipped = true;
        return false;
    }
    std::uint32_t detailSize = 0;
    nPlatform::setLastError(0);
    if (!nPlatform::readInterfaceDetail(set, interfaceRecord, nullptr, 0, &detailSize) &&
        nPlatform::lastError() != kErrorInsufficientBuffer) {
        module.fault = faultAfterCall("its interface's path (SetupDiGetDeviceInterfaceDetailA) "
                                      "cannot be read",
                                      kSoftwareFault);
        return false;
    }
    std::vector<char> detail(detailSize + 1u, '\0');
    nPlatform::setLastError(0);
    const char* path =
        nPlatform::readInterfaceDetail(set, interfaceRecord, detail.data(), detailSize, nullptr)
            ? nPlatform::interfaceDetailPath(detail.data(), detailSize)
            : nullptr;
    if (path == nullptr) {
        module.fault = faultAfterCall("its interface's path (SetupDiGetDeviceInterfaceDetailA) "
                                      "cannot be read",
                                      kSoftwareFault);
        return false;
    }
    module.path = path;
    std::vector<char> hardwareIds;
    if (!readProperty(set, device, nPlatform::kPropertyHardwareId, hardwareIds,
                      module.hardwareId)) {
        module.fault =
            faultAfterCall("its hardware IDs (SPDRP_HARDWAREID) cannot be read", kSoftwareFault);
        return false;
    }
    if (module.hardwareId.find("PCI\\VEN_") != std::string::npos) {
        // For a PCI hardware ID the library also reads the bus location.
        const std::pair<std::uint32_t, const char*> properties[] = {
            {nPlatform::kPropertyBusNumber, "bus number (SPDRP_BUSNUMBER)"},
            {nPlatform::kPropertyAddress, "address (SPDRP_ADDRESS)"}};
        for (const auto& property : properties) {
            std::uint32_t value = 0;
            nPlatform::setLastError(0);
            if (!nPlatform::readDeviceProperty(set, device, property.first, &value, sizeof value,
                                               nullptr)) {
                module.fault = faultAfterCall(std::string("its ") + property.second +
                                                  " cannot be read, which the library reads "
                                                  "for a hardware ID with PCI\\VEN_",
                                              kSoftwareFault);
                if (!module.fault.hasError) {
                    module.fault.hint = "SetupAPI failed without an error number, as Wine 8's "
                                        "does, which answers neither the bus number nor the "
                                        "address; under Wine give the module a hardware ID "
                                        "without PCI\\VEN_";
                }
                return false;
            }
        }
    }
    module.faulty = false;
    return true;
}

const char* const requestNames[3] = {"the identity record", "the manufacturer name",
                                     "the device name"};

// Opens the module's device file and sends the three requests, as the
// library's device proxy does, keeping every outcome; the first failure is
// the module's fault.
void examineRequests(tModuleExamination& module) {
    nPlatform::setLastError(0);
    const nPlatform::tHandle file = nPlatform::openDeviceFile(module.path.c_str());
    if (file == nPlatform::invalidHandle()) {
        module.faulty = true;
        module.fault = faultAfterCall("its device file cannot be opened", 0);
        module.fault.libraryCode = libraryCodeOfFailure(module.fault.error);
        return;
    }
    module.opened = true;
    using nQVDORVAX_1_3::kNameTextUnits;
    nQVDORVAX_1_3::tDeviceInfo record;
    char16_t names[2][kNameTextUnits] = {};
    void* const outputs[3] = {&record.identity, names[0], names[1]};
    const std::uint32_t sizes[3] = {sizeof record.identity, sizeof names[0], sizeof names[1]};
    for (std::size_t request = 0; request < 3; ++request) {
        tRequestOutcome& outcome = module.requests[request];
        bool waited = false;
        if (nCapture::ask(file, nCapture::kRequestCodes[request], outputs[request], sizes[request],
                          outcome.error, waited)) {
            outcome.kind = waited ? tRequestOutcome::tKind::answeredAfterWait
                                  : tRequestOutcome::tKind::answered;
            continue;
        }
        // The library's proxy answers a failed wait with kStatusSoftwareFault.
        outcome.kind = waited ? tRequestOutcome::tKind::waitFailed : tRequestOutcome::tKind::failed;
        const std::int32_t libraryCode =
            waited ? kStatusSoftwareFault : libraryCodeOfFailure(outcome.error);
        if (!module.faulty) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%06X",
                          static_cast<unsigned>(nCapture::kRequestCodes[request]));
            module.faulty = true;
            module.fault.step = std::string("its request ") + code + " (" + requestNames[request] +
                                ")" +
                                (outcome.kind == tRequestOutcome::tKind::waitFailed
                                     ? " pends, and the wait for it fails"
                                     : " fails");
            module.fault.error = outcome.error;
            module.fault.hasError = outcome.error != 0;
            module.fault.libraryCode = libraryCode;
        }
    }
    nPlatform::closeHandle(file);
    if (!module.faulty) {
        tStatus status;
        record.setNamePair(names[0], names[1]);
        record.buildDescriptiveName(status);
        record.buildResourceName(status);
        module.filed = true;
        module.mfgName = record.mfgName.c_str();
        module.deviceName = record.deviceName.c_str();
        module.descriptiveName = record.descriptiveName.c_str();
        module.resourceName = record.resourceName.c_str();
    }
}

} // namespace

tExamination examineChassis() {
    tExamination examination;
    nPlatform::setLastError(0);
    const std::unique_ptr<void, void (*)(nPlatform::tDeviceSet)> set(
        nPlatform::openInterfaceDeviceSet(kPeripheralModuleInterfaceClass),
        nPlatform::destroyDeviceSet);
    if (set == nullptr) {
        examination.listed = false;
        examination.listFault = faultAfterCall(
            "the interfaces of the modules' class cannot be listed (SetupDiGetClassDevsA)",
            kStatusSoftwareFault);
        examination.scanCode = kStatusSoftwareFault;
        return examination;
    }
    nPlatform::tDeviceRecord device{};
    std::vector<char> description;
    for (std::uint32_t index = 0; nPlatform::enumerateDevice(set.get(), index, &device); ++index) {
        tModuleExamination module;
        module.index = index;
        module.instanceId = instanceIdOf(set.get(), device);
        module.listed = examineListing(set.get(), device, index, description, module);
        if (module.listed) {
            examineRequests(module);
        }
        examination.modules.push_back(module);
    }
    // A fault of the finder ends the scan before any device is opened; else
    // the scan stops at the first module whose device fails.
    examination.culprit = examination.modules.size();
    for (int pass = 0; pass < 2 && examination.culprit == examination.modules.size(); ++pass) {
        for (const tModuleExamination& module : examination.modules) {
            if (module.faulty && module.listed == (pass == 1)) {
                examination.culprit = module.index;
                examination.scanCode = module.fault.libraryCode;
                break;
            }
        }
    }
    return examination;
}

} // namespace nDoctor
