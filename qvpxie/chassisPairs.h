// SPDX-License-Identifier: MIT
// The (manufacturer, device) pairs present: learned from the modules' own
// answers, through the same listing that qvpxie capture uses, and grouped as
// the library files them (its narrow names, compared without regard to the
// case of A to Z). qvpxie then asks the library about each pair.
#ifndef QVDORVAXU_QVPXIE_CHASSISPAIRS_H
#define QVDORVAXU_QVPXIE_CHASSISPAIRS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nPairs {

struct tPresentPair {
    // As the first module of the pair reported them, in UTF-8.
    std::string manufacturer;
    std::string device;
    // The library's bytes for them, which a host passes.
    std::string libraryMfgName;
    std::string libraryDeviceName;
};

struct tPresentPairs {
    std::vector<tPresentPair> pairs; // in the order their first modules were met
    // The finder's status code: when it is an error, nothing was listed.
    std::int32_t findStatus = 0;
    // Modules whose names could not be learned (not opened, a failed request).
    std::size_t unnamedModules = 0;
};

// Never throws but std::bad_alloc.
tPresentPairs findPresentPairs();

// The pair most like the one asked for (UTF-8 texts): fewest characters to
// change, add or remove, counting a difference of letter case as none; null
// when there is no pair.
const tPresentPair* closestPair(const std::vector<tPresentPair>& pairs,
                                const std::string& manufacturer, const std::string& device);

// Whether the two texts differ only in the case of letters beyond A to Z,
// which the library tells apart.
bool differOnlyBeyondAtoZInCase(const std::string& first, const std::string& second);

} // namespace nPairs

#endif
