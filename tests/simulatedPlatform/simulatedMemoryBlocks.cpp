// SPDX-License-Identifier: MIT
// The local, heap and private blocks the library allocates: each of exactly
// the size asked for, tracked by family until it is freed.
#include "platform/platform.h"

#include "tests/simulatedPlatform/simulatedDeviceState.h"
#include "tests/simulatedPlatform/simulatedMachine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace nSimulation {
namespace {

// Larger blocks are refused.
constexpr std::size_t kLargestBlock = std::size_t{1} << 28;

thread_local long sparedAllocations = -1; // negative: none fails
std::atomic<long> failedAllocations{0};

bool failsOnThisThread() {
    if (sparedAllocations < 0) {
        return false;
    }
    if (sparedAllocations > 0) {
        --sparedAllocations;
        return false;
    }
    ++failedAllocations;
    return true;
}

void* allocateBlock(tOperation operation, std::map<void*, std::size_t> tDevices::*blocks,
                    std::size_t size) {
    std::uint32_t injectedError = 0;
    if (nMachine::takeInjection(operation, injectedError)) {
        return failWith<void*>(injectedError, nullptr);
    }
    if (failsOnThisThread()) {
        return failWith<void*>(kErrorNotEnoughMemory, nullptr);
    }
    // Exactly the size asked for, so that the sanitizers see any overrun;
    // a size no test needs fails as the system would, without asking.
    void* block = size > kLargestBlock ? nullptr : std::calloc(size == 0 ? 1 : size, 1);
    if (block == nullptr) {
        return failWith<void*>(kErrorNotEnoughMemory, nullptr);
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    (d.*blocks).emplace(block, size);
    return block;
}

void freeBlock(std::map<void*, std::size_t> tDevices::*blocks, void* block) {
    if (block == nullptr) {
        return;
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    if ((d.*blocks).erase(block) == 0) {
        ++d.releaseFaults; // freed before, or a block of the other family
        return;
    }
    std::free(block);
}

} // namespace

void failAllocationsAfter(long spared) {
    sparedAllocations = spared;
}

long failedAllocationCount() {
    return failedAllocations;
}

} // namespace nSimulation

namespace nPlatform {

void* allocateLocal(std::size_t size) noexcept {
    return nSimulation::allocateBlock(tOperation::allocateLocal, &tDevices::localBlocks, size);
}

void freeLocal(void* block) noexcept {
    nSimulation::freeBlock(&tDevices::localBlocks, block);
}

void* allocateHeap(std::size_t size) noexcept {
    return nSimulation::allocateBlock(tOperation::allocateHeap, &tDevices::heapBlocks, size);
}

void freeHeap(void* block) noexcept {
    nSimulation::freeBlock(&tDevices::heapBlocks, block);
}

// The simulated machine's private blocks are counted whatever the heap's
// life: the tests check that the library frees what it allocates.
bool createPrivateHeap() noexcept {
    return true;
}

void destroyPrivateHeap() noexcept {}

void* allocatePrivate(std::size_t size) noexcept {
    return nSimulation::allocateBlock(tOperation::allocatePrivate, &tDevices::privateBlocks, size);
}

void freePrivate(void* block) noexcept {
    nSimulation::freeBlock(&tDevices::privateBlocks, block);
}

} // namespace nPlatform
