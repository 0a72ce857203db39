// SPDX-License-Identifier: MIT
// Decodes the scripted chassis of a refresh fuzz input into the simulated
// machine's devices, module drivers and injected failures, and keeps what
// that allows the directory to hold.
#include "tests/fuzz/refreshChassis.h"

#include "source/peripheralModuleClass.h"
#include "tests/fuzz/expectedNames.h"
#include "tests/host/propertyAnswers.h"
#include "tests/simulatedPlatform/simulatedDevices.h"

#include <cstring>

using nQVDORVAX_1_3::kNameTextUnits;
using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::tModuleIdentity;
using nSimulation::tOperation;
using nSimulation::tProperty;

namespace nFuzz {

namespace {

constexpr unsigned kMaxDevices = 8;
constexpr unsigned kMaxInterfaces = 3;
constexpr unsigned kPaths = 6;
constexpr unsigned kMaxInjections = 4;
constexpr std::uint32_t kRequestCodes[3] = {0x226000, 0x226004, 0x226008};
constexpr std::size_t kOutputSizes[3] = {sizeof(tModuleIdentity), 2 * kNameTextUnits,
                                         2 * kNameTextUnits};

constexpr nPlatform::tGuid kModuleSetupClass = {
    0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88}};
constexpr nPlatform::tGuid kOtherClass = {
    0x99990000, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

std::string pathOf(unsigned index) {
    return "\\\\?\\root#qvfuzz#000" + std::to_string(index) +
           "#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
}

// An error number: mostly one the translation table knows or the library
// treats apart, sometimes any.
std::uint32_t errorNumber(tFuzzInput& input) {
    static const std::uint32_t kKnown[] = {0,   1,   2,   5,   8,   13,  21,   31,   38,   50,  87,
                                           121, 122, 183, 259, 639, 997, 1117, 1359, 1450, 1617};
    if (input.below(4) != 0) {
        return kKnown[input.below(sizeof kKnown / sizeof kKnown[0])];
    }
    return input.number<std::uint32_t>();
}

// A property that cannot be read: it fails with any number, "too small"
// without giving a larger size included; leaves the number of an earlier
// call; or answers "too small" with a size of 0 whatever the buffer, as a
// device removed since its enumeration does under Wine.
tProperty failingProperty(tFuzzInput& input) {
    switch (input.below(4)) {
    case 0:
        return nSimulation::unsupported();
    case 1:
        return nSimulation::vanished();
    default:
        return nSimulation::failing(errorNumber(input));
    }
}

// A text property: mostly a text or a list, sometimes any bytes or a
// failing read.
tProperty textProperty(tFuzzInput& input) {
    switch (input.below(7)) {
    case 0:
    case 1:
    case 2:
        return nSimulation::text(input.text(80));
    case 3:
    case 4: {
        const std::string first = input.text(80);
        return nSimulation::textList({first, input.text(80)});
    }
    case 5:
        return nSimulation::rawBytes(input.sized(100));
    default:
        return failingProperty(input);
    }
}

tProperty numberProperty(tFuzzInput& input) {
    switch (input.below(6)) {
    case 0:
    case 1:
    case 2:
        return nSimulation::number(input.number<std::uint32_t>());
    case 3:
        return nSimulation::rawBytes(input.sized(8));
    default:
        return failingProperty(input);
    }
}

// A driver name: mostly a short text of few letters, so that names of
// modules meet and differ in case only; sometimes any bytes.
std::string nameOutput(tFuzzInput& input) {
    if (input.below(4) == 0) {
        return input.sized(600);
    }
    static const char kLetters[] = "AaBbC -";
    const unsigned length = input.below(6);
    std::string bytes(kOutputSizes[1], '\0');
    for (unsigned i = 0; i < length; ++i) {
        bytes[2 * i] = kLetters[input.below(sizeof kLetters - 1)];
    }
    return bytes;
}

// What one request of a module can leave in its output buffer when it
// succeeds: none, one or two contents (the second all zero).
struct tRequestOutcome {
    std::vector<std::string> outputs;
};

std::string filled(const std::string& output, std::size_t size) {
    std::string buffer = output.substr(0, size);
    buffer.resize(size, '\0');
    return buffer;
}

// Scripts the driver's answer to one request and says what it can give.
tRequestOutcome scriptAnswer(tFuzzInput& input, const std::string& path, unsigned request) {
    tRequestOutcome outcome;
    const std::size_t size = kOutputSizes[request];
    const auto output = [&] { return request == 0 ? input.sized(32) : nameOutput(input); };
    nSimulation::tAnswer answer;
    switch (input.below(8)) {
    case 0: // no answer: ERROR_INVALID_FUNCTION
        return outcome;
    case 1: {
        const std::string bytes = output();
        answer = nSimulation::answerAtOnce(bytes, input.number<std::uint32_t>());
        outcome.outputs.push_back(filled(bytes, size));
        break;
    }
    case 2: {
        const std::string bytes = output();
        answer = nSimulation::answerLater(bytes);
        outcome.outputs.push_back(filled(bytes, size));
        break;
    }
    case 3: {
        // A wait that "fails" with 0 completes with nothing written.
        const std::uint32_t error = errorNumber(input);
        answer = nSimulation::answerLaterFailing(error);
        if (error == 0) {
            outcome.outputs.push_back(std::string(size, '\0'));
        }
        break;
    }
    case 4: // a failure, whatever number it leaves: no record
        answer = nSimulation::answerFailing(errorNumber(input));
        break;
    default: {
        const std::string bytes = output();
        answer = nSimulation::answerAtOnce(bytes);
        outcome.outputs.push_back(filled(bytes, size));
        break;
    }
    }
    nSimulation::setAnswer(path, kRequestCodes[request], answer);
    return outcome;
}

std::string narrowed(const std::string& bytes) {
    char16_t units[kNameTextUnits];
    for (std::size_t unit = 0; unit < kNameTextUnits; ++unit) {
        units[unit] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * unit]) |
                                            static_cast<unsigned char>(bytes[2 * unit + 1]) << 8);
    }
    return expectedNarrowName(units, kNameTextUnits);
}

tPossibleRecord possibleRecord(const std::string& identityBytes, const std::string& mfgBytes,
                               const std::string& deviceBytes) {
    tPossibleRecord record;
    std::memcpy(&record.identity, identityBytes.data(), sizeof record.identity);
    record.mfgName = narrowed(mfgBytes);
    record.deviceName = narrowed(deviceBytes);
    record.descriptiveName = expectedDescriptiveName(record.identity);
    record.resourceName = expectedResourceName(record.identity);
    return record;
}

} // namespace

std::string folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

tPairKey keyOf(const tPossibleRecord& record) {
    return {folded(record.mfgName), folded(record.deviceName)};
}

std::size_t tChassis::mostRecords(const tPairKey& key) const {
    std::size_t count = 0;
    for (const unsigned path : offeredPaths) {
        const auto module = modules.find(path);
        if (module == modules.end()) {
            continue;
        }
        for (const tPossibleRecord& record : module->second) {
            if (keyOf(record) == key) {
                ++count;
                break;
            }
        }
    }
    return count;
}

bool tChassis::canHold(const tPairKey& key, const std::string& name,
                       const std::string& resource) const {
    for (const auto& module : modules) {
        for (const tPossibleRecord& record : module.second) {
            if (keyOf(record) == key && record.descriptiveName == name &&
                record.resourceName == resource) {
                return true;
            }
        }
    }
    return false;
}

bool tChassis::canHaveProperty(const std::string& name, unsigned property, unsigned value) const {
    for (const auto& module : modules) {
        for (const tPossibleRecord& record : module.second) {
            if (record.descriptiveName == name && propertyOf(record, property) == value) {
                return true;
            }
        }
    }
    return false;
}

unsigned tChassis::propertyOf(const tPossibleRecord& record, unsigned property) {
    unsigned char identity[sizeof record.identity];
    std::memcpy(identity, &record.identity, sizeof identity);
    return nPropertyAnswers::answerOf(identity, property);
}

std::vector<std::pair<std::string, std::string>> tChassis::pairs() const {
    std::map<tPairKey, std::pair<std::string, std::string>> found;
    for (const auto& module : modules) {
        for (const tPossibleRecord& record : module.second) {
            found.emplace(keyOf(record), std::make_pair(record.mfgName, record.deviceName));
        }
    }
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& entry : found) {
        result.push_back(entry.second);
    }
    return result;
}

void scriptDevices(tFuzzInput& input, tChassis& chassis) {
    const unsigned deviceCount = input.below(kMaxDevices + 1);
    for (unsigned index = 0; index < deviceCount; ++index) {
        nSimulation::tSimulatedDevice device;
        const std::uint8_t flags = input.byte();
        device.setupClass = (flags & 1u) != 0 ? kOtherClass : kModuleSetupClass;
        device.present = (flags & 6u) != 6u;
        device.description = textProperty(input);
        device.hardwareIds = textProperty(input);
        device.busNumber = numberProperty(input);
        device.address = numberProperty(input);
        const unsigned interfaceCount = input.below(kMaxInterfaces + 1);
        for (unsigned offer = 0; offer < interfaceCount; ++offer) {
            const std::uint8_t bits = input.byte();
            nSimulation::tSimulatedInterface offered;
            const bool moduleClass = (bits & 3u) != 3u;
            offered.interfaceClass = moduleClass ? kPeripheralModuleInterfaceClass : kOtherClass;
            const unsigned path = (bits >> 2) % kPaths;
            offered.path = pathOf(path);
            offered.enabled = (bits & 0x80u) == 0;
            if (device.present && moduleClass && offered.enabled) {
                chassis.offeredPaths.push_back(path);
            }
            device.interfaces.push_back(offered);
        }
        nSimulation::addDevice(device);
    }
}

void scriptModules(tFuzzInput& input, tChassis& chassis) {
    for (unsigned path = 0; path < kPaths; ++path) {
        if (!input.flag()) {
            continue; // no driver: opening the path fails with ERROR_FILE_NOT_FOUND
        }
        nSimulation::addModule(pathOf(path));
        tRequestOutcome outcomes[3];
        for (unsigned request = 0; request < 3; ++request) {
            outcomes[request] = scriptAnswer(input, pathOf(path), request);
        }
        std::vector<tPossibleRecord>& records = chassis.modules[path];
        for (const std::string& identity : outcomes[0].outputs) {
            for (const std::string& mfg : outcomes[1].outputs) {
                for (const std::string& device : outcomes[2].outputs) {
                    records.push_back(possibleRecord(identity, mfg, device));
                }
            }
        }
    }
}

// Values outside the platform's contract are left out: a wait without time
// limit never times out (that is a fatal check), and an "acquired" result is
// no failure. Every other operation fails with any error number.
std::vector<tInjection> readInjections(tFuzzInput& input) {
    static const tOperation kOperations[] = {
        tOperation::openInterfaceDeviceSet, tOperation::enumerateDevice,
        tOperation::readDeviceProperty,     tOperation::enumerateInterface,
        tOperation::readInterfaceDetail,    tOperation::openDeviceFile,
        tOperation::deviceIoControl,        tOperation::waitForRequest,
        tOperation::allocateLocal,          tOperation::allocateHeap,
        tOperation::waitForMutex,           tOperation::enterCriticalSection,
        tOperation::allocatePrivate,
    };
    std::vector<tInjection> injections;
    const unsigned count = input.below(kMaxInjections + 1);
    for (unsigned i = 0; i < count; ++i) {
        tInjection injection{};
        injection.operation = kOperations[input.below(sizeof kOperations / sizeof kOperations[0])];
        injection.occurrence = 1 + input.below(24);
        switch (injection.operation) {
        case tOperation::waitForMutex:
            injection.value = static_cast<std::uint32_t>(
                input.flag() ? nPlatform::tWaitResult::abandoned : nPlatform::tWaitResult::failed);
            break;
        default:
            injection.value = errorNumber(input);
            break;
        }
        injections.push_back(injection);
    }
    return injections;
}

} // namespace nFuzz
