// SPDX-License-Identifier: MIT
// The state the simulated devices share: the scripted tree and drivers and
// what the library has open, under one lock, and the handle numbering of
// sets and files. How the device sources reach each other; not for tests.
#ifndef QVDORVAXU_TESTS_SIMULATEDDEVICESTATE_H
#define QVDORVAXU_TESTS_SIMULATEDDEVICESTATE_H

#include "platform/platform.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/simulatedPlatform/simulatedMachine.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nSimulation {

// Windows error numbers the machine reports.
constexpr std::uint32_t kErrorInvalidFunction = 1;
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorInvalidData = 13;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorNoMoreItems = 259;
constexpr std::uint32_t kErrorIoPending = 997;
constexpr std::uint32_t kErrorInvalidUserBuffer = 1784;

struct tModule {
    std::map<std::uint32_t, tAnswer> answers;
};

struct tInterfaceEntry {
    unsigned device; // index in the tree
    unsigned offer;  // index among the device's interfaces
};

struct tSet {
    std::vector<unsigned> devices; // indices in the tree
    std::vector<tInterfaceEntry> interfaces;
};

struct tFile {
    const tModule* module;
    std::string path;
};

struct tPending {
    unsigned file;
    const nPlatform::tOverlapped* overlapped;
    void* output;
    std::uint32_t outputSize;
    const tAnswer* answer;
};

struct tSentRequest {
    std::string path;
    std::uint32_t code;
    std::uint32_t inputSize;
    std::uint32_t outputSize;
};

struct tDevices {
    std::mutex lock;
    // Scripted by the tests (outside the calls of the library).
    std::vector<tSimulatedDevice> tree;
    std::map<std::string, tModule, std::less<>> modules;
    // Made while serving the library's calls.
    unsigned lastId = 0; // sets and files share the numbering; never reused
    std::map<unsigned, tSet> sets;
    std::map<unsigned, tFile> files;
    std::vector<tPending> pending;
    // Each live block with the size asked for.
    std::map<void*, std::size_t> localBlocks;
    std::map<void*, std::size_t> heapBlocks;
    std::map<void*, std::size_t> privateBlocks;
    int releaseFaults = 0;
    std::vector<std::string> openedPaths;
    std::vector<tSentRequest> requests;
};

// The one state, made on first use.
tDevices& devices();

// Sets and files are odd numbers, so no handle of theirs is ever a mutex's
// (an aligned pointer) and none is null or all ones.
inline void* handleOf(unsigned id) {
    return reinterpret_cast<void*>((static_cast<std::uintptr_t>(id) << 1) | 1u);
}

inline bool idOf(const void* handle, unsigned& id) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if ((value & 1u) == 0 || value == ~static_cast<std::uintptr_t>(0)) {
        return false;
    }
    id = static_cast<unsigned>(value >> 1);
    return true;
}

// The set behind a handle, or null. Call with the lock held.
const tSet* findSet(tDevices& d, nPlatform::tDeviceSet handle);

// Ends a call: leaves the error number for lastError() when there is one
// (kKeepLastError leaves the one already there).
template <class T>
T failWith(std::uint32_t error, T result) {
    if (error != kKeepLastError) {
        setLastError(error);
    }
    return result;
}

// Serves a call on a device set: counts it and fails it when a failure is
// injected, fails it with an invalid handle when the set is not open, and
// otherwise returns serve(d, set) with the lock held. serve leaves the error
// number itself when it fails.
template <class tServe>
bool serveOnSet(tOperation operation, nPlatform::tDeviceSet handle, tServe serve) {
    std::uint32_t injectedError = 0;
    if (nMachine::takeInjection(operation, injectedError)) {
        return failWith(injectedError, false);
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    const tSet* set = findSet(d, handle);
    if (set == nullptr) {
        return failWith(kErrorInvalidHandle, false);
    }
    return serve(d, *set);
}

} // namespace nSimulation

// The device sources implement the platform's operations with these.
namespace nPlatform {

using nSimulation::devices;
using nSimulation::failWith;
using nSimulation::serveOnSet;
using nSimulation::tDevices;
using nSimulation::tOperation;

} // namespace nPlatform

#endif
