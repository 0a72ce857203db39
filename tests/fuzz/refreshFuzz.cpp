// SPDX-License-Identifier: MIT
// A whole refresh over an arbitrary simulated chassis, then the exports that
// read the directory. The input describes the chassis (refreshChassis.h: the
// devices, the module drivers behind the paths, failures injected into
// platform operations), a mutex the load fails to make, allocations made to
// fail, and the host's status record. After the calls:
// - every status is one of the codes the library returns, or the host's own;
// - the directory holds only modules of the chassis: every record a lookup
//   gives is one that a module there can make, and no pair has more records
//   than interfaces lead to modules that can report it;
// - nothing the host did not ask for is written: outputs on errors, bytes
//   past a name's buffer or past the size a host record declares;
// - once the library is detached nothing stays open, held or allocated.
#include "qvdorvaxu.h"

#include "source/libraryLifetime.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/fuzz/refreshChassis.h"
#include "tests/host/propertyAnswers.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "tests/unit/allocationFailure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using nFuzz::folded;
using nFuzz::readInjections;
using nFuzz::scriptDevices;
using nFuzz::scriptModules;
using nFuzz::tChassis;
using nFuzz::tFuzzInput;
using nFuzz::tInjection;
using nFuzz::tPairKey;
using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;

namespace {

constexpr std::size_t kNameBufferSize = 38;
constexpr std::size_t kResourceBufferSize = 25;
constexpr unsigned char kMarker = 0xA5;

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

// A host's status record: a block of exactly the bytes its structSize lets
// the library touch, the rest of a 164-byte image kept for comparison.
class tHostRecord {
public:
    explicit tHostRecord(tFuzzInput& input) {
        static const std::uint32_t kSizes[] = {8, 164, 200, 12};
        const unsigned choice = input.below(5);
        declared = choice < 4     ? kSizes[choice]
                   : input.flag() ? input.below(8) // too small to hold a code
                                  : input.number<std::uint32_t>();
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
    std::int32_t code() const {
        std::int32_t value = 0;
        std::memcpy(&value, block.get() + 4, 4);
        return value;
    }

    // A record that holds an error, or declares no room for its code, is
    // refused: nothing is done.
    bool refused() const { return codeOnEntry < 0 || declared < 8; }

    void check() const {
        const std::int32_t finalCode = code();
        if (refused()) {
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
            QV_FUZZ_CHECK(block[119] == kMarker); // the reserved byte is never written
            // Of the stack trace only the first entry is set.
            QV_FUZZ_CHECK(std::memcmp(block.get() + 128, before + 128, 36) == 0);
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

        std::vector<unsigned> properties = {input.number<std::uint32_t>()};
        for (const nPropertyAnswers::tProperty& entry : nPropertyAnswers::kProperties) {
            properties.push_back(entry.property);
        }
        for (const unsigned property : properties) {
            unsigned value = 0xFFFF'FFFFu;
            const int information =
                PXISA_PeripheralModule_GetInformation(name.c_str(), "", property, &value);
            QV_FUZZ_CHECK(isLibraryCode(information));
            const bool known = nPropertyAnswers::isProperty(property);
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
    QV_FUZZ_CHECK(nSimulation::livePrivateBlockCount() == 0);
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
    chassis.mutexMayFail = std::any_of(injections.begin(), injections.end(), [](const auto& i) {
        return i.operation == tOperation::waitForMutex;
    });
    scriptModules(input, chassis);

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
        if (host.refused()) {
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
