// SPDX-License-Identifier: MIT
// The simulated chassis a refresh fuzz input scripts, read in this order:
// the devices (setup class, presence, the four registry properties,
// interfaces with their class, path and state), the failures to inject into
// platform operations, then the module drivers behind the paths (each
// request answered at once, after a pending wait, failing, or not at all).
// tChassis keeps what the script allows the directory to hold.
#ifndef QVDORVAXU_TESTS_FUZZ_REFRESHCHASSIS_H
#define QVDORVAXU_TESTS_FUZZ_REFRESHCHASSIS_H

#include "source/tDeviceInfo.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nFuzz {

// A record a module can make, as the exports show it.
struct tPossibleRecord {
    std::string mfgName;
    std::string deviceName;
    std::string descriptiveName;
    std::string resourceName;
    nQVDORVAX_1_3::tModuleIdentity identity;
};

// Pairs compare without regard to the case of A to Z.
std::string folded(std::string text);

using tPairKey = std::pair<std::string, std::string>;

tPairKey keyOf(const tPossibleRecord& record);

// The chassis as scripted, and what it allows the directory to hold.
struct tChassis {
    // Per path with a driver: every record the module there can make.
    std::map<unsigned, std::vector<tPossibleRecord>> modules;
    // Paths of the enabled module-class interfaces of present devices, once
    // per interface.
    std::vector<unsigned> offeredPaths;
    bool mutexMayFail = false;

    // The most records the directory may hold for the pair: one per
    // interface whose module can report it.
    std::size_t mostRecords(const tPairKey& key) const;
    bool canHold(const tPairKey& key, const std::string& name, const std::string& resource) const;
    bool canHaveProperty(const std::string& name, unsigned property, unsigned value) const;
    static unsigned propertyOf(const tPossibleRecord& record, unsigned property);
    // One pair of names per pair of the chassis, as a module reports it.
    std::vector<std::pair<std::string, std::string>> pairs() const;
};

void scriptDevices(tFuzzInput& input, tChassis& chassis);

void scriptModules(tFuzzInput& input, tChassis& chassis);

struct tInjection {
    nSimulation::tOperation operation;
    unsigned occurrence;
    std::uint32_t value;
};

// Failures to inject once the library is attached, in the operations a
// refresh and the lookups use.
std::vector<tInjection> readInjections(tFuzzInput& input);

} // namespace nFuzz

#endif
