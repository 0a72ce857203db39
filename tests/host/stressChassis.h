// SPDX-License-Identifier: MIT
// The chassis of the concurrency stress tests, natively on the simulated
// machine and under Wine with the simulated module driver: five modules of
// two pairs, one of whose drivers answers its manufacturer name a
// millisecond late and another its identity after a pending wait.
#ifndef QVDORVAXU_TESTS_HOST_STRESSCHASSIS_H
#define QVDORVAXU_TESTS_HOST_STRESSCHASSIS_H

#include "tests/host/hostMix.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nStressChassis {

struct tPairNames {
    const char* mfgName;
    const char* deviceName;
    const char* otherCaseMfgName;
    const char* otherCaseDeviceName;
};

inline const tPairNames kPairs[] = {{"ACME", "X-1", "acme", "x-1"},
                                    {"Other", "Y-2", "OTHER", "y-2"}};

struct tModule {
    std::size_t pair; // index in kPairs
    std::uint8_t number;
    std::uint8_t bus;
};

// In the order a refresh finds them: pair 0 holds the first, second and
// fourth, pair 1 the third and fifth.
inline const tModule kModules[] = {{0, 1, 11}, {0, 2, 12}, {1, 3, 13}, {0, 4, 14}, {1, 5, 15}};
constexpr std::size_t kModuleCount = sizeof kModules / sizeof kModules[0];

// The module whose 0x226004 answers a millisecond late, and the one whose
// 0x226000 pends and answers at its wait.
constexpr std::size_t kLateModule = 1;
constexpr std::size_t kPendingModule = 2;
constexpr std::uint32_t kLateMilliseconds = 1;

// Each field of a module's identity record is its own: bus, device (the
// number), function (the number mod 8), attributes 102, 0 and 101, the
// first identity word and the identity number (both the number).
inline unsigned deviceOf(const tModule& module) {
    return module.number;
}
inline unsigned functionOf(const tModule& module) {
    return module.number % 8u;
}
inline unsigned attribute102Of(const tModule& module) {
    return module.number + 100u;
}
inline unsigned attribute0Of(const tModule& module) {
    return module.number + 60u;
}
inline unsigned attribute101Of(const tModule& module) {
    return module.number + 80u;
}

// The 24 identity bytes as the driver returns them.
inline std::string identityBytes(const tModule& module) {
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(module.bus);
    bytes[1] = static_cast<char>(deviceOf(module));
    bytes[2] = static_cast<char>(functionOf(module));
    bytes[3] = static_cast<char>(attribute102Of(module));
    bytes[6] = static_cast<char>(attribute0Of(module));
    bytes[7] = static_cast<char>(attribute101Of(module));
    bytes[8] = static_cast<char>(module.number);
    bytes[16] = static_cast<char>(module.number);
    return bytes;
}

// "<n> 0 0 0 #<n>" in hexadecimal; the numbers stay below 10.
inline std::string nameOf(const tModule& module) {
    const std::string n = std::to_string(module.number);
    return n + " 0 0 0 #" + n;
}

inline std::string resourceNameOf(const tModule& module) {
    return "PXI0::" + std::to_string(module.bus) + "-" + std::to_string(deviceOf(module)) + "." +
           std::to_string(functionOf(module)) + "::INSTR";
}

// What the host mix expects of the chassis.
inline nHostMix::tChassis expected() {
    nHostMix::tChassis chassis;
    for (const tPairNames& pair : kPairs) {
        chassis.pairs.push_back(
            {pair.mfgName, pair.deviceName, pair.otherCaseMfgName, pair.otherCaseDeviceName});
    }
    for (const tModule& module : kModules) {
        chassis.modules.push_back(
            {module.pair, nameOf(module), resourceNameOf(module), identityBytes(module)});
    }
    return chassis;
}

// How many modules of the chassis the pair has.
inline unsigned modulesOfPair(std::size_t pair) {
    unsigned count = 0;
    for (const tModule& module : kModules) {
        count += module.pair == pair ? 1u : 0u;
    }
    return count;
}

} // namespace nStressChassis

#endif
