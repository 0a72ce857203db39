// A host program that loads qvdorvaxu.dll and runs the host mix
// (tests/host/hostMix.h) on eight threads against it: the real mutexes and
// critical section under concurrent calls. The chassis here holds no module,
// so the threads meet the directory empty and the refreshes find nothing.
#include "tests/host/hostMix.h"

#include <cstdio>

#include <windows.h>

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 200;
constexpr int kDeadlockSeconds = 120;

template <typename tFunction>
bool find(HMODULE library, const char* name, tFunction& function) {
    const FARPROC address = GetProcAddress(library, name);
    function = reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

} // namespace

int main() {
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    tQvExports exports{};
    if (library == nullptr || !find(library, "PXISA_PeripheralModule_GetCount", exports.getCount) ||
        !find(library, "PXISA_PeripheralModule_GetName", exports.getName) ||
        !find(library, "PXISA_PeripheralModule_GetInformation", exports.getInformation) ||
        !find(library, "qvPeripheralModule_UpdateCache", exports.updateCache) ||
        !find(library, "qvPeripheralModule_GetCount_NoCache", exports.getCountNoCache)) {
        std::printf("FAILED: qvdorvaxu.dll with its five exports (error %lu)\n", GetLastError());
        return 1;
    }
    nHostMix::tChassis chassis;
    chassis.pairs.push_back({"ACME", "X-1", "acme", "x-1"});
    chassis.pairs.push_back({"Other", "Y-2", "OTHER", "y-2"});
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
