// SPDX-License-Identifier: MIT
// A host program that loads qvdorvaxu.dll and runs the host mix
// (tests/host/hostMix.h) on eight threads against it: the real mutexes and
// critical section under concurrent calls. The chassis here holds no module,
// so the threads meet the directory empty and the refreshes find nothing.
#include "tests/host/hostMix.h"
#include "tests/host/loadedExports.h"
#include "tests/host/stressChassis.h"

#include <cstdio>

#include <windows.h>

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 200;
constexpr int kDeadlockSeconds = 120;

} // namespace

int main() {
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    tQvExports exports{};
    if (!nLoadedExports::findAll(library, exports)) {
        std::printf("FAILED: qvdorvaxu.dll with its five exports (error %lu)\n", GetLastError());
        return 1;
    }
    // The pairs of the stress chassis, none of whose modules is installed.
    nHostMix::tChassis chassis = nStressChassis::expected();
    chassis.modules.clear();
    const nHostMix::tResult result =
        nHostMix::run(exports, chassis, kThreads, kIterations, kDeadlockSeconds);
    for (const std::string& fault : result.faults) {
        std::printf("FAILED: %s\n", fault.c_str());
    }
    std::printf("host mix: %d threads, %d calls, %d refreshes, %d faults\n", kThreads, result.calls,
                result.refreshes, result.faultCount);
    const bool freed = FreeLibrary(library) != 0;
    if (!freed) {
        std::printf("FAILED: FreeLibrary\n");
    }
    return result.faultCount == 0 && result.refreshes > 0 && freed ? 0 : 1;
}
