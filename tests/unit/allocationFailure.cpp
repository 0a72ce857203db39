// SPDX-License-Identifier: MIT
#include "tests/unit/allocationFailure.h"

#include <cstdlib>
#include <new>

namespace nAllocation {
namespace {

thread_local bool failing = false;
thread_local long spare = 0;
thread_local long failures = 0;

bool shouldFail() {
    if (!failing) {
        return false;
    }
    if (spare > 0) {
        --spare;
        return false;
    }
    ++failures;
    return true;
}

} // namespace

tFailAllocations::tFailAllocations(long spared) {
    spare = spared;
    failing = true;
}

tFailAllocations::~tFailAllocations() {
    failing = false;
}

long failedCount() {
    return failures;
}

} // namespace nAllocation

// The replaceable global allocation functions, on malloc so that the
// sanitizers still see every block.
void* operator new(std::size_t size) {
    if (nAllocation::shouldFail()) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nAllocation::shouldFail()) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
