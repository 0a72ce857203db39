// SPDX-License-Identifier: MIT
// The properties qvpxie shows and writes: every one the public header
// lists, in its order.
#ifndef QVDORVAXU_QVPXIE_MODULEPROPERTIES_H
#define QVDORVAXU_QVPXIE_MODULEPROPERTIES_H

#include "qvdorvaxu.h"

#include <array>
#include <cstddef>

#define QV_PROPERTY(property) property,
inline constexpr unsigned int kProperties[] = {QVDORVAXU_PROPERTY_NAMES(QV_PROPERTY)};
#undef QV_PROPERTY
constexpr std::size_t kPropertyCount = sizeof kProperties / sizeof kProperties[0];
using tPropertyValues = std::array<unsigned int, kPropertyCount>;

#endif
