// SPDX-License-Identifier: MIT
// The DLL's private heap lives from its attach call to its detach call,
// whatever the C runtime does meanwhile: 100 load and unload cycles leave
// the process with as many heaps as before (GetProcessHeaps), each cycle
// answering GetCount right, in three cases:
// - nothing fails;
// - every allocation of the C runtime fails while LoadLibrary runs (malloc,
//   calloc and realloc of msvcrt.dll and ucrtbase.dll, patched at their
//   first instruction, so that the runtime's own internal calls fail too):
//   the registration of exit functions then fails, and a heap that only a
//   static destructor destroyed stayed behind at every unload;
// - HeapCreate fails while LoadLibrary runs: the DLL loads without its
//   heap, makes it at its first allocation, and unloads without leaving it.
// Exit code 0 when every case holds.
#include "tests/host/loadedExports.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCycles = 100;

void* __cdecl failedAllocation() {
    return nullptr;
}

HANDLE WINAPI failedHeapCreate(DWORD, SIZE_T, SIZE_T) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// A jump written over a function's first instruction, taken back by
// restore(): every caller of the function, inside its own DLL too, lands in
// the replacement meanwhile.
class tPatch {
public:
    tPatch(void* function, void* replacement) : target(static_cast<unsigned char*>(function)) {
#if defined(_WIN64)
        // jmp qword ptr [rip+0]; the address after it
        unsigned char code[14] = {0xFF, 0x25, 0, 0, 0, 0};
        std::memcpy(code + 6, &replacement, sizeof replacement);
#else
        // jmp rel32
        unsigned char code[5] = {0xE9};
        const auto relative =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(replacement) -
                                       reinterpret_cast<std::uintptr_t>(target + sizeof code));
        std::memcpy(code + 1, &relative, sizeof relative);
#endif
        jump.assign(code, code + sizeof code);
        saved.assign(target, target + sizeof code);
    }
    bool apply() {
        return write(jump);
    }
    bool restore() {
        return write(saved);
    }

private:
    bool write(const std::vector<unsigned char>& bytes) {
        DWORD old = 0;
        if (VirtualProtect(target, bytes.size(), PAGE_EXECUTE_READWRITE, &old) == FALSE) {
            return false;
        }
        std::memcpy(target, bytes.data(), bytes.size());
        VirtualProtect(target, bytes.size(), old, &old);
        return FlushInstructionCache(GetCurrentProcess(), target, bytes.size()) != FALSE;
    }

    unsigned char* target;
    std::vector<unsigned char> jump;
    std::vector<unsigned char> saved;
};

DWORD heapCount() {
    return GetProcessHeaps(0, nullptr);
}

std::string libraryPath() {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path(program, length);
    return path.substr(0, path.find_last_of("\\/") + 1) + "qvdorvaxu.dll";
}

// The patches of one case, applied while LoadLibrary runs.
struct tCase {
    const char* name;
    std::vector<tPatch> patches;
    int expectedStatus;
};

bool runCase(tCase& test, const std::string& path) {
    const DWORD before = heapCount();
    int wrong = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        bool patched = true;
        for (tPatch& patch : test.patches) {
            patched = patch.apply() && patched;
        }
        HMODULE library = LoadLibraryA(path.c_str());
        for (tPatch& patch : test.patches) {
            patched = patch.restore() && patched;
        }
        if (!patched) {
            std::printf("FAILED: %s: a patch could not be written\n", test.name);
            return false;
        }
        tQvExports exports{};
        if (!nLoadedExports::findAll(library, exports)) {
            std::printf("FAILED: %s: cycle %d: cannot load %s (error %lu)\n", test.name, cycle,
                        path.c_str(), GetLastError());
            return false;
        }
        unsigned int count = 99;
        const int status = exports.getCount("ACME", "no such device", &count);
        if (status != test.expectedStatus) {
            ++wrong;
        }
        FreeLibrary(library);
    }
    const DWORD after = heapCount();
    if (wrong != 0 || after != before) {
        std::printf("FAILED: %s: %lu heaps before %d cycles, %lu after; %d answers not %d\n",
                    test.name, before, kCycles, after, wrong, test.expectedStatus);
        return false;
    }
    std::printf("ok: %s: %lu heaps before %d cycles and after, every answer %d\n", test.name,
                before, kCycles, test.expectedStatus);
    return true;
}

} // namespace

int main() {
    const std::string path = libraryPath();
    // The C runtimes stay loaded, as in a host that uses them: otherwise the
    // DLL's would be loaded again at every cycle, and its own start would
    // meet the failures.
    for (const char* dll : {"msvcrt.dll", "ucrtbase.dll"}) {
        LoadLibraryA(dll);
    }

    std::vector<tPatch> runtime;
    int runtimes = 0;
    for (const char* dll : {"msvcrt.dll", "ucrtbase.dll"}) {
        HMODULE module = GetModuleHandleA(dll);
        if (module == nullptr) {
            continue;
        }
        ++runtimes;
        for (const char* name : {"malloc", "calloc", "realloc"}) {
            auto* function = reinterpret_cast<void*>(GetProcAddress(module, name));
            if (function != nullptr) {
                runtime.emplace_back(function, reinterpret_cast<void*>(failedAllocation));
            }
        }
    }
    auto* heapCreate =
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "HeapCreate"));
    if (runtimes == 0 || runtime.empty() || heapCreate == nullptr) {
        std::printf("FAILED: no C runtime allocator or HeapCreate to patch\n");
        return 1;
    }

    constexpr int kSuccess = 0;
    tCase cases[] = {
        {"nothing fails", {}, kSuccess},
        {"the C runtime's allocations fail while the DLL loads", runtime, kSuccess},
        {"HeapCreate fails while the DLL loads",
         {tPatch(heapCreate, reinterpret_cast<void*>(failedHeapCreate))},
         kSuccess},
    };
    bool passed = true;
    for (tCase& test : cases) {
        passed = runCase(test, path) && passed;
    }
    return passed ? 0 : 1;
}
