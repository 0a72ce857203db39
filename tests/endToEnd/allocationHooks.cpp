// SPDX-License-Identifier: MIT
#include "tests/endToEnd/allocationHooks.h"

#include <atomic>
#include <cstddef>

namespace nAllocationHooks {
namespace {

// Puts counting wrappers in place of a DLL's imported allocation functions and lets a test make
// chosen calls fail. An allocating wrapper asks allowed(), which finds the calling thread's plan
// through this TLS slot, and then forwards to the function saved in originals. Successful
// allocations raise one counter shared by all threads and frees lower it. The slot, the counter
// and the saved pointers belong to the file, not to an object, so they serve one tAllocationHooks
// at a time.
DWORD planSlot = TLS_OUT_OF_INDEXES;
// Not reset when hooks are installed again, so a test should compare two readings rather than
// expect a start from zero.
std::atomic<long> live{0};

// Counts an allocation of the calling thread; false when it is to fail.
// The thread's last error stays as the DLL left it.
bool allowed() {
    // TlsGetValue clears the last error when it succeeds, which would otherwise wipe a code the
    // DLL has yet to read.
    const DWORD error = GetLastError();
    auto* plan =
        planSlot != TLS_OUT_OF_INDEXES ? static_cast<tPlan*>(TlsGetValue(planSlot)) : nullptr;
    SetLastError(error);
    if (plan == nullptr) {
        return true;
    }
    ++plan->made;
    // The count is raised first, so numbering starts at 1 and a failAt of 0 matches no call. With
    // failAt 3, calls one and two pass, the third fails and the fourth passes again.
    if (plan->failAll || plan->made == plan->failAt) {
        ++plan->failed;
        return false;
    }
    return true;
}

// A null result from the real allocator is passed on uncounted, since there is no block to free
// later.
template <class tBlock>
tBlock counted(tBlock block) {
    if (block != nullptr) {
        ++live;
    }
    return block;
}

// The calling conventions must match the real functions: on 32-bit x86, __cdecl and WINAPI differ
// in who clears the stack.
struct tOriginals {
    void*(__cdecl* malloc)(std::size_t);
    void*(__cdecl* calloc)(std::size_t, std::size_t);
    void*(__cdecl* realloc)(void*, std::size_t);
    void(__cdecl* free)(void*);
    LPVOID(WINAPI* heapAlloc)(HANDLE, DWORD, SIZE_T);
    LPVOID(WINAPI* heapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
    BOOL(WINAPI* heapFree)(HANDLE, DWORD, LPVOID);
    HLOCAL(WINAPI* localAlloc)(UINT, SIZE_T);
    HLOCAL(WINAPI* localReAlloc)(HLOCAL, SIZE_T, UINT);
    HLOCAL(WINAPI* localFree)(HLOCAL);
} originals;

void __cdecl countedFree(void* block) {
    if (block != nullptr) {
        --live;
    }
    originals.free(block);
}

void* __cdecl failingMalloc(std::size_t size) {
    return allowed() ? counted(originals.malloc(size)) : nullptr;
}

void* __cdecl failingCalloc(std::size_t count, std::size_t size) {
    return allowed() ? counted(originals.calloc(count, size)) : nullptr;
}

// A null block is handed to failingMalloc, which consults the plan itself, so the call is counted
// once. Resizing leaves the live count alone, because one block replaces another, and a refused
// resize leaves the old block valid.
void* __cdecl failingRealloc(void* block, std::size_t size) {
    if (block == nullptr) {
        return failingMalloc(size);
    }
    if (size == 0) { // the C runtime's realloc frees the block
        countedFree(block);
        return nullptr;
    }
    return allowed() ? originals.realloc(block, size) : nullptr;
}

LPVOID WINAPI failingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
    return allowed() ? counted(originals.heapAlloc(heap, flags, size)) : nullptr;
}

LPVOID WINAPI failingHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size) {
    return allowed() ? originals.heapReAlloc(heap, flags, block, size) : nullptr;
}

// Counts after the real call, so a failed free leaves the block counted as live.
BOOL WINAPI countedHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
    const BOOL freed = originals.heapFree(heap, flags, block);
    if (freed != FALSE && block != nullptr) {
        --live;
    }
    return freed;
}

HLOCAL WINAPI failingLocalAlloc(UINT flags, SIZE_T size) {
    if (!allowed()) {
        // LocalAlloc reports its failures through the last error, so a simulated failure has to
        // set it as well; HeapAlloc does not, and its wrapper leaves it alone.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return counted(originals.localAlloc(flags, size));
}

HLOCAL WINAPI failingLocalReAlloc(HLOCAL block, SIZE_T size, UINT flags) {
    if (!allowed()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return originals.localReAlloc(block, size, flags);
}

HLOCAL WINAPI countedLocalFree(HLOCAL block) {
    const HLOCAL left = originals.localFree(block);
    // LocalFree returns null on success and the handle itself on failure.
    if (left == nullptr && block != nullptr) {
        --live;
    }
    return left;
}

} // namespace

// Needs a live tAllocationHooks, because the slot exists only between its constructor and
// destructor.
void setThreadPlan(tPlan* plan) {
    TlsSetValue(planSlot, plan);
}

long liveBlocks() {
    return live;
}

tAllocationHooks::tAllocationHooks(HMODULE library) {
    planSlot = TlsAlloc();
    // The C runtime's allocator, where the DLL imports one (it links none
    // now; one that came back would be hooked and counted too).
    for (const char* runtime : {"api-ms-win-crt-heap-l1-1-0.dll", "msvcrt.dll"}) {
        hook(library, runtime, "malloc", failingMalloc, originals.malloc);
        hook(library, runtime, "calloc", failingCalloc, originals.calloc);
        hook(library, runtime, "realloc", failingRealloc, originals.realloc);
        hook(library, runtime, "free", countedFree, originals.free);
    }
    hook(library, "KERNEL32.dll", "HeapAlloc", failingHeapAlloc, originals.heapAlloc);
    hook(library, "KERNEL32.dll", "HeapReAlloc", failingHeapReAlloc, originals.heapReAlloc);
    hook(library, "KERNEL32.dll", "HeapFree", countedHeapFree, originals.heapFree);
    hook(library, "KERNEL32.dll", "LocalAlloc", failingLocalAlloc, originals.localAlloc);
    hook(library, "KERNEL32.dll", "LocalReAlloc", failingLocalReAlloc, originals.localReAlloc);
    hook(library, "KERNEL32.dll", "LocalFree", countedLocalFree, originals.localFree);
}

tAllocationHooks::~tAllocationHooks() {
    // The hooks go first, while the slot their wrappers read is still valid.
    hooks.clear();
    TlsFree(planSlot);
    planSlot = TLS_OUT_OF_INDEXES;
}

// Both function parameters share one type, so a wrapper whose signature differs from its saved
// pointer does not compile. When the import is not found, the saved pointer and the name list stay
// unchanged and the hook object is dropped.
template <class tFunction>
void tAllocationHooks::hook(HMODULE library, const char* dll, const char* name,
                            tFunction replacement, tFunction& original) {
    auto installed =
        std::make_unique<tImportHook>(library, dll, name, reinterpret_cast<void*>(replacement));
    if (installed->installed()) {
        original = reinterpret_cast<tFunction>(installed->original());
        names += std::string(names.empty() ? "" : " ") + name;
        hooks.push_back(std::move(installed));
    }
}

} // namespace nAllocationHooks
