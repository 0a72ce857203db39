// SPDX-License-Identifier: MIT
// The one state of the simulated devices, how a reset forgets it, and the
// counts and records of what the library did that the tests read from it.
#include "tests/simulatedPlatform/simulatedDevices.h"

#include "tests/simulatedPlatform/simulatedDeviceState.h"
#include "tests/simulatedPlatform/simulatedGates.h"
#include "tests/simulatedPlatform/simulatedMachine.h"

#include <mutex>
#include <string>
#include <vector>

namespace nSimulation {

tDevices& devices() {
    static tDevices instance;
    return instance;
}

int openDeviceSetCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().sets.size());
}

int openDeviceFileCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().files.size());
}

int outstandingRequestCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().pending.size());
}

int liveLocalBlockCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().localBlocks.size());
}

int liveHeapBlockCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().heapBlocks.size());
}

int livePrivateBlockCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().privateBlocks.size());
}

std::size_t livePrivateBytes() {
    std::lock_guard<std::mutex> hold(devices().lock);
    std::size_t bytes = 0;
    for (const auto& block : devices().privateBlocks) {
        bytes += block.second;
    }
    return bytes;
}

int releaseFaultCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return devices().releaseFaults;
}

std::vector<std::string> openedPaths() {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    std::vector<std::string> paths;
    for (const std::string& path : d.openedPaths) {
        paths.emplace_back(path.begin(), path.end());
    }
    return paths;
}

std::vector<tRequest> sentRequests() {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    std::vector<tRequest> requests;
    for (const tSentRequest& request : d.requests) {
        requests.push_back({std::string(request.path.begin(), request.path.end()), request.code,
                            request.inputSize, request.outputSize});
    }
    return requests;
}

namespace nMachine {

void resetDevices() {
    resetGates();
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    d.tree.clear();
    d.modules.clear();
    d.sets.clear();
    d.files.clear();
    d.pending.clear();
    // The memory blocks stay, and are counted: the library may hold some
    // across a reset (its directory), and frees them itself.
    d.releaseFaults = 0;
    d.openedPaths.clear();
    d.requests.clear();
}

} // namespace nMachine
} // namespace nSimulation
