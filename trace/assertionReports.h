// SPDX-License-Identifier: MIT
// REQUIRE checks: a failed check is reported as a trace line and stops the
// program unless its category is "warning".
#ifndef QVDORVAXU_TRACE_ASSERTIONREPORTS_H
#define QVDORVAXU_TRACE_ASSERTIONREPORTS_H

#include "quarks/tStatus.h"

#include <cstdint>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Always yes: every failed check is reported.
bool shouldReportAssertion(const char* category, const char* componentName,
                           std::uint32_t lineNumber, const char* fileName) noexcept;
// The assertion line: the trace prefix, a lead-in by category, the message.
void reportAssertion(const char* category, const char* componentName, std::uint32_t lineNumber,
                     const char* fileName, const char* message) noexcept;
// Stops the program unless the category is "warning".
void finishAssertion(const char* category, const char* componentName, std::uint32_t lineNumber,
                     const char* fileName) noexcept;

// A failed check: the report, the explanation line when there is one, then
// the stop for every category but "warning".
void failRequirement(const char* category, const char* componentName, std::uint32_t lineNumber,
                     const char* fileName, const char* message, const char* explanation) noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#define QV_REQUIRE_IN(category, condition, explanation)                                            \
    ((condition) ? (void)0                                                                         \
                 : ::nQVDORVAX_1_3::nQVBRIX000::failRequirement(                                   \
                       (category), ::nQVDORVAX_1_3::nQVBRIX000::kComponentName,                    \
                       static_cast<std::uint32_t>(__LINE__), __FILE__, "REQUIRE (" #condition ")", \
                       (explanation)))

// Checks an internal contract; a failure is reported and stops the program.
#define REQUIRE(condition) QV_REQUIRE_IN("default", condition, nullptr)
// The same with an explanation line after the report.
#define REQUIRE_EXPLAINED(condition, explanation) QV_REQUIRE_IN("default", condition, explanation)

#endif
