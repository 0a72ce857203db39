// SPDX-License-Identifier: MIT
// Zero-filled memory blocks, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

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

} // namespace nPlatform
