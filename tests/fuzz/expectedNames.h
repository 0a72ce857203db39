// SPDX-License-Identifier: MIT
// The two names a module record must show for its identity, formatted here
// with snprintf rather than by the record's own builders: the descriptive
// name (the four idWords, then "#" and idNumber, all in hexadecimal) and the
// resource name (bus, device and function in decimal).
#ifndef QVDORVAXU_TESTS_FUZZ_EXPECTEDNAMES_H
#define QVDORVAXU_TESTS_FUZZ_EXPECTEDNAMES_H

#include "source/tDeviceInfo.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace nFuzz {

inline std::string expectedDescriptiveName(const nQVDORVAX_1_3::tModuleIdentity& identity) {
    char text[64];
    std::snprintf(
        text, sizeof text, "%x %x %x %x #%" PRIx64, static_cast<unsigned>(identity.idWords[0]),
        static_cast<unsigned>(identity.idWords[1]), static_cast<unsigned>(identity.idWords[2]),
        static_cast<unsigned>(identity.idWords[3]), identity.idNumber);
    return text;
}

inline std::string expectedResourceName(const nQVDORVAX_1_3::tModuleIdentity& identity) {
    char text[64];
    std::snprintf(text, sizeof text, "PXI0::%u-%u.%u::INSTR", static_cast<unsigned>(identity.bus),
                  static_cast<unsigned>(identity.device), static_cast<unsigned>(identity.function));
    return text;
}

} // namespace nFuzz

#endif
