// A whole refresh over an arbitrary simulated chassis, then the exports that
// read the directory. The input describes the devices (setup class,
// presence, the four registry properties, interfaces with their class, path
// and state), the module drivers behind the paths (each request answered at
// once, after a pending wait, failing, or not at all), failures injected
// into platform operations, allocations made to fail, and the host's status
// record. After the calls:
// - every status is one of the codes the library returns, or the host's own;
// - the directory holds only modules of the chassis: every record a lookup
//   gives is one that a module there can make, and no pair has more records
//   than interfaces lead to modules that can report it;
// - nothing the host did not ask for is written: outputs on errors, bytes
//   past a name's buffer or past the size a host record declares;
// - once the library is detached nothing stays open, held or allocated.
#include "qvdorvaxu.h"

#include "source/libraryLifetime.h"
#include "source/peripheralModuleClass.h"
#include "source/tDeviceInfo.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedNarrowText.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "tests/unit/allocationFailure.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using nFuzz::tFuzzInput;
using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kNameTextUnits;
using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::tModuleIdentity;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;
using nSimulation::tProperty;

namespace {

constexpr unsigned kMaxDevices = 8;
constexpr unsigned kMaxInterfaces = 3;
constexpr unsigned kPaths = 6;
constexpr unsigned kMaxInjections = 4;
constexpr std::uint32_t kRequestCodes[3] = {0x226000, 0x226004, 0x226008};
constexpr std::size_t kOutputSizes[3] = {sizeof(tModuleIdentity), 2 * kNameTextUnits,
                                         2 * kNameTextUnits};
constexpr std::size_t kNameBufferSize = 38;
constexpr std::size_t kResourceBufferSize = 25;
constexpr unsigned char kMarker = 0xA5;

constexpr nPlatform::tGuid kModuleSetupClass = {
    0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88}};
constexpr nPlatform::tGuid kOtherClass = {
    0x99990000, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// Every code the library returns.
const std::set<std::int32_t> kLibraryCodes = {kStatusSuccess,          kStatusIOPending,
                                              kStatusMemoryFull,       kStatusFeatureNotSupported,
                                              kStatusHardwareFault,    kStatusInvalidParameter,
                                              kStatusResourceNotFound, kStatusTimeout,
                                              kStatusSoftwareFault,    kStatusAccessDenied,
                                              kStatusResourceNotReady, kStatusEndOfData,
                                              kStatusAlreadyExists,    kStatusWaitFailed,
                                              kStatusBufferTooSmall,   kStatusDeviceRemoved,
                                              kStatusInsufficientPower};

bool isLibraryCode(std::int32_t code) {
    return kLibraryCodes.count(code) != 0;
}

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

// A property read fails with this number. ERROR_INSUFFICIENT_BUFFER always
// comes with the size needed, which a scripted failure does not give: a
// system that kept answering it would be asked again for ever.
std::uint32_t propertyError(tFuzzInput& input) {
    const std::uint32_t error = errorNumber(input);
    return error == 122 ? 13 : error;
}

// A text property: mostly a text or a list, sometimes any bytes or a
// failing read. Never one that fails without an error number of its own
// (as Wine's SetupAPI does only for the bus number and the address): the
// two-call read would take a stale ERROR_INSUFFICIENT_BUFFER for a request
// to ask again, for ever.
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
        return nSimulation::failing(propertyError(input));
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
    case 4:
        return nSimulation::failing(propertyError(input));
    default:
        return nSimulation::unsupported();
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
    case 4: {
        // Error 0 translates to success, with nothing written.
        const std::uint32_t error = errorNumber(input);
        answer = nSimulation::answerFailing(error);
        if (error == 0) {
            outcome.outputs.push_back(std::string(size, '\0'));
        }
        break;
    }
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

// A record a module can make, as the exports show it.
struct tPossibleRecord {
    std::string mfgName;
    std::string deviceName;
    std::string descriptiveName;
    std::string resourceName;
    tModuleIdentity identity;
};

std::string narrowed(const std::string& bytes) {
    char16_t units[kNameTextUnits];
    for (std::size_t unit = 0; unit < kNameTextUnits; ++unit) {
        units[unit] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * unit]) |
                                            static_cast<unsigned char>(bytes[2 * unit + 1]) << 8);
    }
    char text[nQVDORVAX_1_3::kMaxNameLength + 1];
    nSimulation::narrowTextInCLocale(units, kNameTextUnits, text, nQVDORVAX_1_3::kMaxNameLength);
    return text;
}

tPossibleRecord possibleRecord(const std::string& identityBytes, const std::string& mfgBytes,
                               const std::string& deviceBytes) {
    tPossibleRecord record;
    std::memcpy(&record.identity, identityBytes.data(), sizeof record.identity);
    record.mfgName = narrowed(mfgBytes);
    record.deviceName = narrowed(deviceBytes);
    char text[64];
    std::snprintf(text, sizeof text, "%x %x %x %x #%" PRIx64,
                  static_cast<unsigned>(record.identity.idWords[0]),
                  static_cast<unsigned>(record.identity.idWords[1]),
                  static_cast<unsigned>(record.identity.idWords[2]),
                  static_cast<unsigned>(record.identity.idWords[3]), record.identity.idNumber);
    record.descriptiveName = text;
    std::snprintf(text, sizeof text, "PXI0::%u-%u.%u::INSTR",
                  static_cast<unsigned>(record.identity.bus),
                  static_cast<unsigned>(record.identity.device),
                  static_cast<unsigned>(record.identity.function));
    record.resourceName = text;
    return record;
}

// Pairs compare without regard to the case of A to Z.
std::string folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

using tPairKey = std::pair<std::string, std::string>;

tPairKey keyOf(const tPossibleRecord& record) {
    return {folded(record.mfgName), folded(record.deviceName)};
}

// The chassis as scripted, and what it allows the directory to hold.
struct tChassis {
    // Per path with a driver: every record the module there can make.
    std::map<unsigned, std::vector<tPossibleRecord>> modules;
    // Paths of the enabled module-class interfaces of present devices, once
    // per interface.
    std::vector<unsigned> offeredPaths;
    bool mutexMayFail = false;

    // The most records the directory may hold for the pair: one per
    // interface whose module can report it.
    std::size_t mostRecords(const tPairKey& key) const {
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
    bool canHold(const tPairKey& key, const std::string& name, const std::string& resource) const {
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
    bool canHaveProperty(const std::string& name, unsigned property, unsigned value) const {
        for (const auto& module : modules) {
            for (const tPossibleRecord& record : module.second) {
                if (record.descriptiveName == name && propertyOf(record, property) == value) {
                    return true;
                }
            }
        }
        return false;
    }
    static unsigned propertyOf(const tPossibleRecord& record, unsigned property) {
        switch (property) {
        case 0:
            return record.identity.attribute0;
        case 100:
            return record.identity.bus;
        case 101:
            return record.identity.attribute101;
        default:
            return record.identity.attribute102;
        }
    }
    // One pair of names per pair of the chassis, as a module reports it.
    std::vector<std::pair<std::string, std::string>> pairs() const {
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
};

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

void scriptModules(tFuzzInput& input, tChassis& chassis, bool zeroOutputPossible) {
    for (unsigned path = 0; path < kPaths; ++path) {
        if (!input.flag()) {
            continue; // no driver: opening the path fails with ERROR_FILE_NOT_FOUND
        }
        nSimulation::addModule(pathOf(path));
        tRequestOutcome outcomes[3];
        for (unsigned request = 0; request < 3; ++request) {
            outcomes[request] = scriptAnswer(input, pathOf(path), request);
            // A request failing with error 0 completes with nothing written.
            if (zeroOutputPossible) {
                outcomes[request].outputs.push_back(std::string(kOutputSizes[request], '\0'));
            }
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

struct tInjection {
    tOperation operation;
    unsigned occurrence;
    std::uint32_t value;
};

// Failures to inject once the library is attached, in the operations a
// refresh and the lookups use. Values outside the platform's contract are
// left out: a wait without time limit never times out (that is a fatal
// check), an "acquired" result is no failure, and a device file never fails
// to open with ERROR_SUCCESS or ERROR_IO_PENDING.
std::vector<tInjection> readInjections(tFuzzInput& input) {
    static const tOperation kOperations[] = {
        tOperation::openInterfaceDeviceSet, tOperation::enumerateDevice,
        tOperation::readDeviceProperty,     tOperation::enumerateInterface,
        tOperation::readInterfaceDetail,    tOperation::openDeviceFile,
        tOperation::deviceIoControl,        tOperation::waitForRequest,
        tOperation::allocateLocal,          tOperation::allocateHeap,
        tOperation::waitForMutex,           tOperation::enterCriticalSection,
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
        case tOperation::openDeviceFile:
            injection.value = errorNumber(input);
            if (injection.value == 0 || injection.value == 997) {
                injection.value = 2;
            }
            break;
        default:
            injection.value = errorNumber(input);
            break;
        }
        injections.push_back(injection);
    }
    return injections;
}

// A host's status record: a block of exactly the bytes its structSize lets
// the library touch, the rest of a 164-byte image kept for comparison.
class tHostRecord {
public:
    explicit tHostRecord(tFuzzInput& input) {
        static const std::uint32_t kSizes[] = {8, 164, 200, 12};
        const unsigned choice = input.below(5);
        declared = choice < 4 ? kSizes[choice] : input.number<std::uint32_t>();
        static const std::int32_t kCodes[] = {0, 0, kStatusIOPending, kStatusAlreadyExists};
        const unsigned codeChoice = input.below(5);
        codeOnEntry = codeChoice < 4 ? kCodes[codeChoice]
                                     : static_cast<std::int32_t>(input.number<std::uint32_t>());
        size = declared >= 164 ? 164 : std::max<std::size_t>(declared, 8);
        block.reset(new unsigned char[size]);
        std::memset(block.get(), kMarker, size);
        std::memcpy(block.get(), &declared, 4);
        std::memcpy(block.get() + 4, &codeOnEntry, 4);
        std::memcpy(before, block.get(), size);
    }
    nQVBRIXS100_tStatus* record() { return reinterpret_cast<nQVBRIXS100_tStatus*>(block.get()); }
    std::int32_t initialCode() const { return codeOnEntry; }
    std::int32_t code() const {
        std::int32_t value = 0;
        std::memcpy(&value, block.get() + 4, 4);
        return value;
    }

    void check() const {
        const std::int32_t finalCode = code();
        if (codeOnEntry < 0) {
            // A record holding an error is left exactly as it was.
            QV_FUZZ_CHECK(std::memcmp(block.get(), before, size) == 0);
            return;
        }
        QV_FUZZ_CHECK(finalCode == codeOnEntry || isLibraryCode(finalCode));
        // A warning is kept unless an error displaces it.
        QV_FUZZ_CHECK(codeOnEntry == 0 || finalCode == codeOnEntry || finalCode < 0);
        // The size field never changes; a short record gets only its code.
        QV_FUZZ_CHECK(std::memcmp(block.get(), before, 4) == 0);
        if (declared < 164) {
            QV_FUZZ_CHECK(std::memcmp(block.get() + 8, before + 8, size - 8) == 0);
        } else if (finalCode != codeOnEntry) {
            const auto* status = reinterpret_cast<const nQVBRIXS100_tStatus*>(block.get());
            QV_FUZZ_CHECK(std::strcmp(status->componentName, "qvdorvaxu") == 0);
            QV_FUZZ_CHECK(std::memchr(status->fileName, '\0', sizeof status->fileName) != nullptr);
            QV_FUZZ_CHECK(status->stackTrace[0] == 0);
            QV_FUZZ_CHECK(block[119] == kMarker); // the padding byte is never written
        }
    }

private:
    std::uint32_t declared = 0;
    std::int32_t codeOnEntry = 0;
    std::size_t size = 0;
    std::unique_ptr<unsigned char[]> block;
    unsigned char before[164] = {};
};

// Output buffers of exactly the sizes the host is promised to need, marked.
struct tNameBuffers {
    std::unique_ptr<char[]> name{new char[kNameBufferSize]};
    std::unique_ptr<char[]> resourceName{new char[kResourceBufferSize]};
    tNameBuffers() {
        std::memset(name.get(), kMarker, kNameBufferSize);
        std::memset(resourceName.get(), kMarker, kResourceBufferSize);
    }
    bool untouched() const {
        const auto marked = [](const char* bytes, std::size_t count) {
            return std::all_of(bytes, bytes + count,
                               [](char c) { return static_cast<unsigned char>(c) == kMarker; });
        };
        return marked(name.get(), kNameBufferSize) &&
               marked(resourceName.get(), kResourceBufferSize);
    }
};

// Runs a call with the thread's allocations failing after `spared`, when
// the input asks for it.
template <class tCall>
void withAllocations(long spared, tCall&& call) {
    if (spared < 0) {
        call();
        return;
    }
    const nAllocation::tFailAllocations failing(spared);
    call();
}

long allocationPlan(tFuzzInput& input) {
    const std::uint8_t plan = input.byte();
    return (plan & 0x80u) != 0 ? static_cast<long>(plan & 0x3Fu) : -1;
}

void checkCount(const tChassis& chassis, const std::pair<std::string, std::string>& pair,
                std::int32_t code, unsigned count) {
    QV_FUZZ_CHECK(isLibraryCode(code));
    if (code >= 0) {
        QV_FUZZ_CHECK(count <= chassis.mostRecords({folded(pair.first), folded(pair.second)}));
    } else {
        QV_FUZZ_CHECK(count == 0xFFFF'FFFFu); // not written
    }
}

// Reads the directory through the exports, for one pair.
void lookUp(const tChassis& chassis, const std::pair<std::string, std::string>& pair,
            tFuzzInput& input) {
    const char* mfg = pair.first.c_str();
    const char* device = pair.second.c_str();
    const tPairKey key{folded(pair.first), folded(pair.second)};

    tStatus status;
    unsigned count = 0xFFFF'FFFFu;
    qvPeripheralModule_GetCount_NoCache(mfg, device, &count, status);
    checkCount(chassis, pair, status.getCode(), count);
    if (status.isFatal()) {
        return; // the mutex could not be had: nothing to compare with
    }

    std::vector<int> indices = {0, -1, static_cast<int>(count) + 1,
                                static_cast<int>(input.number<std::uint32_t>())};
    for (unsigned index = 1; index <= count; ++index) {
        indices.push_back(static_cast<int>(index));
    }
    for (const int index : indices) {
        tNameBuffers buffers;
        const int code = PXISA_PeripheralModule_GetName(mfg, device, index, buffers.name.get(),
                                                        buffers.resourceName.get());
        QV_FUZZ_CHECK(isLibraryCode(code));
        const bool inGroup = index >= 1 && static_cast<unsigned>(index) <= count;
        if (code != kStatusSuccess) {
            QV_FUZZ_CHECK(code < 0 && buffers.untouched());
            if (index == 0) {
                QV_FUZZ_CHECK(code == kStatusInvalidParameter);
            } else {
                QV_FUZZ_CHECK((!inGroup && code == kStatusResourceNotFound) ||
                              (chassis.mutexMayFail && code == kStatusWaitFailed));
            }
            continue;
        }
        QV_FUZZ_CHECK(inGroup);
        QV_FUZZ_CHECK(std::memchr(buffers.name.get(), '\0', kNameBufferSize) != nullptr);
        QV_FUZZ_CHECK(std::memchr(buffers.resourceName.get(), '\0', kResourceBufferSize) !=
                      nullptr);
        const std::string name = buffers.name.get();
        QV_FUZZ_CHECK(chassis.canHold(key, name, buffers.resourceName.get()));

        for (const unsigned property : {0u, 100u, 101u, 102u, input.number<std::uint32_t>()}) {
            unsigned value = 0xFFFF'FFFFu;
            const int information =
                PXISA_PeripheralModule_GetInformation(name.c_str(), "", property, &value);
            QV_FUZZ_CHECK(isLibraryCode(information));
            const bool known = property == 0 || (property >= 100 && property <= 102);
            if (information == kStatusSuccess) {
                QV_FUZZ_CHECK(known && chassis.canHaveProperty(name, property, value));
            } else {
                QV_FUZZ_CHECK(value == 0xFFFF'FFFFu);
                QV_FUZZ_CHECK((!known && information == kStatusInvalidParameter) ||
                              (chassis.mutexMayFail && information == kStatusWaitFailed));
            }
        }
    }
}

void lookUpAll(const tChassis& chassis, tFuzzInput& input) {
    for (const auto& pair : chassis.pairs()) {
        lookUp(chassis, pair, input);
    }
    // A pair no module reports has no record.
    lookUp(chassis, {"no such maker", "no such device"}, input);
}

std::pair<std::string, std::string> choosePair(const tChassis& chassis, tFuzzInput& input) {
    const auto pairs = chassis.pairs();
    if (pairs.empty() || input.below(8) == 0) {
        const std::string mfg = input.text(20);
        return {mfg, input.text(20)};
    }
    return pairs[input.below(static_cast<unsigned>(pairs.size()))];
}

// Everything the library opened, allocated or held is released.
void checkReleased(int sections) {
    QV_FUZZ_CHECK(nSimulation::openDeviceSetCount() == 0);
    QV_FUZZ_CHECK(nSimulation::openDeviceFileCount() == 0);
    QV_FUZZ_CHECK(nSimulation::outstandingRequestCount() == 0);
    QV_FUZZ_CHECK(nSimulation::liveLocalBlockCount() == 0);
    QV_FUZZ_CHECK(nSimulation::liveHeapBlockCount() == 0);
    QV_FUZZ_CHECK(nSimulation::releaseFaultCount() == 0);
    QV_FUZZ_CHECK(nSimulation::openMutexCount() == 0);
    QV_FUZZ_CHECK(nSimulation::heldMutexCount() == 0);
    QV_FUZZ_CHECK(nSimulation::criticalSectionMisuseCount() == 0);
    QV_FUZZ_CHECK(nSimulation::liveCriticalSectionCount() == sections);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tFuzzInput input(data, size);
    nSimulation::reset();
    // Each input starts where the one before left nothing: not even the
    // thread's last error.
    nSimulation::setLastError(0);
    const int sections = nSimulation::liveCriticalSectionCount();

    tChassis chassis;
    scriptDevices(input, chassis);
    const std::vector<tInjection> injections = readInjections(input);
    const bool zeroOutput = std::any_of(injections.begin(), injections.end(), [](const auto& i) {
        return i.operation == tOperation::deviceIoControl && i.value == 0;
    });
    chassis.mutexMayFail = std::any_of(injections.begin(), injections.end(), [](const auto& i) {
        return i.operation == tOperation::waitForMutex;
    });
    scriptModules(input, chassis, zeroOutput);

    // Loading fails when a mutex of the directory cannot be made; the
    // loader then detaches the library at once.
    const unsigned failingMutex = input.below(16);
    if (failingMutex == 1 || failingMutex == 2) {
        nSimulation::injectFailure(tOperation::createMutex, failingMutex, 8);
    }
    if (!handleLoaderCall(kProcessAttach)) {
        QV_FUZZ_CHECK(failingMutex == 1 || failingMutex == 2);
        handleLoaderCall(kProcessDetach);
        checkReleased(sections);
        return 0;
    }
    for (const tInjection& injection : injections) {
        nSimulation::injectFailure(injection.operation, injection.occurrence, injection.value);
    }

    // The first refresh: on a host's record, or inside GetCount.
    const long spared = allocationPlan(input);
    if (input.flag()) {
        tHostRecord host(input);
        const unsigned setsBefore = nSimulation::callCount(tOperation::openInterfaceDeviceSet);
        withAllocations(spared, [&] { qvPeripheralModule_UpdateCache(host.record()); });
        host.check();
        if (host.initialCode() < 0) {
            QV_FUZZ_CHECK(nSimulation::callCount(tOperation::openInterfaceDeviceSet) == setsBefore);
        }
    } else {
        const auto pair = choosePair(chassis, input);
        unsigned count = 0xFFFF'FFFFu;
        int code = 0;
        withAllocations(spared, [&] {
            code = PXISA_PeripheralModule_GetCount(pair.first.c_str(), pair.second.c_str(), &count);
        });
        checkCount(chassis, pair, code, count);
    }
    lookUpAll(chassis, input);

    // A second refresh, with what is left of the injections.
    if (input.flag()) {
        const auto pair = choosePair(chassis, input);
        unsigned count = 0xFFFF'FFFFu;
        const int code =
            PXISA_PeripheralModule_GetCount(pair.first.c_str(), pair.second.c_str(), &count);
        checkCount(chassis, pair, code, count);
        lookUpAll(chassis, input);
    }

    QV_FUZZ_CHECK(handleLoaderCall(kProcessDetach));
    checkReleased(sections);
    return 0;
}
