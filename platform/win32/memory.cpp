// SPDX-License-Identifier: MIT
// Zero-filled memory blocks, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

namespace {

// A plain handle, never a static object with a destructor: the C
// runtime's list of exit functions, which would run one, can fail to take
// it. The DLL's attach handler makes it and its detach handler destroys it;
// a program that links the library's code (qvpxie, the tests) gets it at
// its first allocation and keeps it until it ends. Two threads that make it
// at once keep the first.
HANDLE volatile privateHeap = nullptr;

HANDLE heapMadeIfNeeded() noexcept {
    HANDLE heap = privateHeap;
    if (heap == nullptr) {
        HANDLE made = HeapCreate(0, 0, 0);
        if (made == nullptr) {
            return nullptr;
        }
        heap = InterlockedCompareExchangePointer(&privateHeap, made, nullptr);
        if (heap != nullptr) {
            HeapDestroy(made);
        } else {
            heap = made;
        }
    }
    return heap;
}

} // namespace

void* allocateLocal(std::size_t size) noexcept {
    return LocalAlloc(LPTR, size);
}

void freeLocal(void* block) noexcept {
    LocalFree(block);
}

void* allocateHeap(std::size_t size) noexcept {
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

void freeHeap(void* block) noexcept {
    HeapFree(GetProcessHeap(), 0, block);
}

bool createPrivateHeap() noexcept {
    return heapMadeIfNeeded() != nullptr;
}

void destroyPrivateHeap() noexcept {
    if (privateHeap != nullptr) {
        HeapDestroy(privateHeap);
        privateHeap = nullptr;
    }
}

void* allocatePrivate(std::size_t size) noexcept {
    HANDLE heap = heapMadeIfNeeded();
    return heap != nullptr ? HeapAlloc(heap, HEAP_ZERO_MEMORY, size) : nullptr;
}

void freePrivate(void* block) noexcept {
    if (privateHeap != nullptr) {
        HeapFree(privateHeap, 0, block);
    }
}

} // namespace nPlatform
