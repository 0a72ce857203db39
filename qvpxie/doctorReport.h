// SPDX-License-Identifier: MIT
// qvpxie doctor's report of an examination: one line per module interface
// and a verdict, as text or as one JSON object.
#ifndef QVDORVAXU_QVPXIE_DOCTORREPORT_H
#define QVDORVAXU_QVPXIE_DOCTORREPORT_H

#include "qvpxie/chassisDoctor.h"

#include <cstdint>
#include <string>

namespace nDoctor {

// The system's text for a Windows error number, such as "The specified
// module could not be found."; empty when it has none.
using tErrorText = std::string (*)(std::uint32_t error);

// One line per module: its index, device instance, path, the outcome of
// each request and the names the library files it under, or its fault;
// then the verdict.
std::string reportText(const tExamination& examination, tErrorText errorText);

// The same as one JSON object (one line, no line feed).
std::string reportJson(const tExamination& examination, tErrorText errorText);

// "module 1 (ROOT\QVSIM\0001, ...) makes the scan fail: ...; the library
// answers -52003 (kStatusHardwareFault) for every pair.", or that the scan
// succeeds.
std::string verdict(const tExamination& examination, tErrorText errorText);

} // namespace nDoctor

#endif
