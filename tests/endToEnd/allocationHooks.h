// SPDX-License-Identifier: MIT
// Makes a loaded DLL's own allocations fail on request: its imports of
// malloc, calloc, realloc, HeapAlloc, HeapReAlloc, LocalAlloc and
// LocalReAlloc are replaced by functions that count each call of the calling
// thread and fail the ones its plan names; its imports of free, HeapFree and
// LocalFree by ones that count the blocks freed. A test fixture: the DLL's
// code is left as it is.
#ifndef QVDORVAXU_TESTS_ENDTOEND_ALLOCATIONHOOKS_H
#define QVDORVAXU_TESTS_ENDTOEND_ALLOCATIONHOOKS_H

#include "tests/endToEnd/importHook.h"

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace nAllocationHooks {

// What the allocations of one thread through the DLL do: each is counted,
// and the one numbered failAt (from 1) fails, or every one when failAll.
struct tPlan {
    long failAt = 0;
    bool failAll = false;
    long made = 0;
    long failed = 0;
};

// The calling thread's plan from now on (null: none, nothing fails); the
// plan must outlive its use.
void setThreadPlan(tPlan* plan);

// Blocks the DLL allocated through the hooks and has not freed yet (less
// those it freed that it allocated before).
long liveBlocks();

// The replacements, in place while alive; functions the DLL does not
// import are left out.
class tAllocationHooks {
public:
    explicit tAllocationHooks(HMODULE library);
    ~tAllocationHooks();
    tAllocationHooks(const tAllocationHooks&) = delete;
    tAllocationHooks& operator=(const tAllocationHooks&) = delete;

    // The names of the functions replaced, separated by spaces.
    const std::string& replaced() const { return names; }

private:
    template <class tFunction>
    void hook(HMODULE library, const char* dll, const char* name, tFunction replacement,
              tFunction& original);

    std::vector<std::unique_ptr<tImportHook>> hooks;
    std::string names;
};

} // namespace nAllocationHooks

#endif
