// SPDX-License-Identifier: MIT
// Zero-filled memory blocks, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

namespace {

// Made when the library is loaded (before its attach call) and destroyed
// when it is unloaded (after its detach call). Without it every allocation
// from it fails, as one out of memory does.
class tPrivateHeap {
public:
    tPrivateHeap() noexcept : handle(HeapCreate(0, 0, 0)) {}
    ~tPrivateHeap() {
        if (handle != nullptr) {
            HeapDestroy(handle);
        }
    }
    tPrivateHeap(const tPrivateHeap&) = delete;
    tPrivateHeap& operator=(const tPrivateHeap&) = delete;

    HANDLE handle;
};

tPrivateHeap privateHeap;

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

void* allocatePrivate(std::size_t size) noexcept {
    return privateHeap.handle != nullptr ? HeapAlloc(privateHeap.handle, HEAP_ZERO_MEMORY, size)
                                         : nullptr;
}

void freePrivate(void* block) noexcept {
    HeapFree(privateHeap.handle, 0, block);
}

} // namespace nPlatform
