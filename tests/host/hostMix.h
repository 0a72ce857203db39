// SPDX-License-Identifier: MIT
// Host threads mixing every export at once: refreshes (UpdateCache and
// GetCount), cache-less counts, lookups by index and by name, for a bounded
// number of calls, after one refresh made before the threads start. Each
// answer is checked against the chassis the refreshes find: as the directory
// only ever shows whole refreshes, every count gives exactly the modules of
// its pair, every module is found by index and by name with its own names
// and properties, and only what the chassis lacks is not found. Runs against
// the library linked into a native test and against the real DLL under Wine.
#ifndef QVDORVAXU_TESTS_HOST_HOSTMIX_H
#define QVDORVAXU_TESTS_HOST_HOSTMIX_H

#include "tests/host/qvExports.h"

#include <string>
#include <vector>

namespace nHostMix {

struct tPair {
    std::string mfgName;
    std::string deviceName;
    // The same pair in other letter case, which must find the same modules.
    std::string otherCaseMfgName;
    std::string otherCaseDeviceName;
};

struct tModule {
    std::size_t pair; // index in tChassis::pairs
    std::string name;
    std::string resourceName;
    std::string identity; // the 24 bytes its driver returns, which answer its properties
};

struct tChassis {
    std::vector<tPair> pairs;
    std::vector<tModule> modules; // in the order a refresh finds them
};

struct tResult {
    int calls = 0;
    int refreshes = 0;  // UpdateCache and GetCount calls, the first one included, all of
                        // which succeeded if no fault
    int faultCount = 0; // answers that the chassis rules out
    std::vector<std::string> faults; // the first few of them
};

// Runs `threads` threads of `iterations` calls each, or, with `seconds`
// above 0, of as many calls as they make in that time. If they have not all
// finished after `deadlockSeconds`, reports a deadlock and ends the process.
tResult run(const tQvExports& exports, const tChassis& chassis, int threads, int iterations,
            int deadlockSeconds, int seconds = 0);

} // namespace nHostMix

#endif
