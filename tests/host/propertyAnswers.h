// SPDX-License-Identifier: MIT
// What a simulated module answers for each property of the public header's
// list (QVDORVAXU_PROPERTY_NAMES), read from the 24 identity bytes its
// driver returns: the tests' own account of the properties, apart from the
// library's, for the tests that go through every property. A new property
// of the header gets its answer here.
#ifndef QVDORVAXU_TESTS_HOST_PROPERTYANSWERS_H
#define QVDORVAXU_TESTS_HOST_PROPERTYANSWERS_H

#include "qvdorvaxu.h"

#include <cstddef>
#include <string>

namespace nPropertyAnswers {

struct tProperty {
    unsigned int property;
    const char* name;
};

#define QV_PROPERTY_ROW(property) {property, #property},
inline constexpr tProperty kProperties[] = {QVDORVAXU_PROPERTY_NAMES(QV_PROPERTY_ROW)};
#undef QV_PROPERTY_ROW
inline constexpr std::size_t kPropertyCount = sizeof kProperties / sizeof kProperties[0];
static_assert(kPropertyCount == QVDORVAXU_PROPERTY_COUNT, "one entry for each property");

constexpr std::size_t kIdentitySize = 24;

// The offset of the identity byte that answers the property, or
// kIdentitySize for one that has no answer here.
constexpr std::size_t identityOffsetOf(unsigned int property) {
    switch (property) {
    case QVDORVAXU_PROPERTY_ATTRIBUTE0:
        return 6;
    case QVDORVAXU_PROPERTY_BUS:
        return 0;
    case QVDORVAXU_PROPERTY_ATTRIBUTE101:
        return 7;
    case QVDORVAXU_PROPERTY_ATTRIBUTE102:
        return 3;
    default:
        return kIdentitySize;
    }
}

// Every property of the list has an answer.
constexpr bool everyPropertyAnswered() {
    for (const tProperty& entry : kProperties) {
        if (identityOffsetOf(entry.property) >= kIdentitySize) {
            return false;
        }
    }
    return true;
}
static_assert(everyPropertyAnswered(), "a property of the header without its answer here");

// Whether the library knows the property: it is in the header's list.
constexpr bool isProperty(unsigned int property) {
    for (const tProperty& entry : kProperties) {
        if (entry.property == property) {
            return true;
        }
    }
    return false;
}

// What no byte answers: the answer to a property that has none here.
constexpr unsigned int kNoAnswer = 0xFFFFFFFFu;

// The answer for a module of these identity bytes (24 of them).
inline unsigned int answerOf(const unsigned char* identity, unsigned int property) {
    const std::size_t offset = identityOffsetOf(property);
    return offset < kIdentitySize ? identity[offset] : kNoAnswer;
}
inline unsigned int answerOf(const std::string& identity, unsigned int property) {
    return answerOf(reinterpret_cast<const unsigned char*>(identity.data()), property);
}

// The bytes of hexadecimal text such as "12 0d 02 ...", white space between
// the bytes, as a chassis description gives an identity record.
inline std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); ++i) {
        if (hex[i] != ' ') {
            bytes += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
            ++i;
        }
    }
    return bytes;
}

} // namespace nPropertyAnswers

#endif
