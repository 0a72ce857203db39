// SPDX-License-Identifier: MIT
#include "quarks/exceptionGlobals.h"

#include "platform/platform.h"

#include <atomic>
#include <new>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

namespace {

struct tRecord {
    tExceptionGlobals globals;
    std::atomic<bool> taken;
    tRecord* next; // the heap records form a list that only grows until released
};

// All of these are zero before any code runs: no constructor to order.
constexpr int kPoolRecords = 4;
tRecord pool[kPoolRecords];
std::atomic<tRecord*> heapRecords{nullptr};
tRecord lastResort;
std::atomic<nPlatform::tThreadSlot> slot{nPlatform::kNoThreadSlot};

// The slot, made on first use; kNoThreadSlot while the process has none.
nPlatform::tThreadSlot takeSlot() noexcept {
    nPlatform::tThreadSlot current = slot.load(std::memory_order_acquire);
    if (current != nPlatform::kNoThreadSlot) {
        return current;
    }
    const nPlatform::tThreadSlot fresh = nPlatform::allocateThreadSlot();
    if (fresh == nPlatform::kNoThreadSlot) {
        return fresh;
    }
    if (!slot.compare_exchange_strong(current, fresh, std::memory_order_acq_rel)) {
        nPlatform::freeThreadSlot(fresh); // another thread made one first
        return current;
    }
    return fresh;
}

bool tryTake(tRecord& record) noexcept {
    bool expected = false;
    return record.taken.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

// A record no thread holds, or null when none can be had.
tRecord* claimRecord() noexcept {
    for (tRecord& record : pool) {
        if (tryTake(record)) {
            return &record;
        }
    }
    for (tRecord* record = heapRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next) {
        if (tryTake(*record)) {
            return record;
        }
    }
    void* memory = nPlatform::allocateHeap(sizeof(tRecord));
    if (memory == nullptr) {
        return nullptr;
    }
    // The block is zero-filled: a record that no thread holds yet.
    tRecord* record = new (memory) tRecord();
    record->taken.store(true, std::memory_order_relaxed);
    record->next = heapRecords.load(std::memory_order_relaxed);
    while (!heapRecords.compare_exchange_weak(record->next, record, std::memory_order_release,
                                              std::memory_order_relaxed)) {
    }
    return record;
}

} // namespace

tExceptionGlobals* threadExceptionGlobals() noexcept {
    const nPlatform::tThreadSlot held = takeSlot();
    if (held == nPlatform::kNoThreadSlot) {
        return &lastResort.globals;
    }
    if (void* value = nPlatform::threadSlotValue(held)) {
        return &static_cast<tRecord*>(value)->globals;
    }
    tRecord* record = claimRecord();
    if (record == nullptr) {
        return &lastResort.globals;
    }
    record->globals = tExceptionGlobals{};
    nPlatform::setThreadSlotValue(held, record);
    return &record->globals;
}

void releaseThreadExceptionGlobals() noexcept {
    const nPlatform::tThreadSlot held = slot.load(std::memory_order_acquire);
    if (held == nPlatform::kNoThreadSlot) {
        return;
    }
    if (auto* record = static_cast<tRecord*>(nPlatform::threadSlotValue(held))) {
        nPlatform::setThreadSlotValue(held, nullptr);
        record->taken.store(false, std::memory_order_release);
    }
}

void releaseAllExceptionGlobals() noexcept {
    releaseThreadExceptionGlobals();
    tRecord* record = heapRecords.exchange(nullptr, std::memory_order_acq_rel);
    while (record != nullptr) {
        tRecord* next = record->next;
        record->~tRecord();
        nPlatform::freeHeap(record);
        record = next;
    }
    for (tRecord& pooled : pool) {
        pooled.taken.store(false, std::memory_order_relaxed);
    }
    const nPlatform::tThreadSlot held = slot.exchange(nPlatform::kNoThreadSlot);
    if (held != nPlatform::kNoThreadSlot) {
        nPlatform::freeThreadSlot(held);
    }
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
