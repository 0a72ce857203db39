// SPDX-License-Identifier: MIT
#include "trace/assertionReports.h"

#include "protons/cruntime/stringUtilities.h"
#include "quarks/debugOutput.h"
#include "trace/tTrace.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Turns a failed check into trace lines and then, unless the category is "warning", a debug break.
// failRequirement drives the steps in order: ask, report, explain, finish. The reports come first
// because the program may not continue after the break.
bool shouldReportAssertion(const char*, const char*, std::uint32_t, const char*) noexcept {
    return true;
}

void reportAssertion(const char* category, const char* componentName, std::uint32_t lineNumber,
                     const char* fileName, const char* message) noexcept {
    getTrace().beginLine(componentName, lineNumber, fileName, 105, 0);
    if (compareText(category, "default") == 0) {
        getTrace() << "ASSERTION FAILED: ";
    } else if (compareText(category, "warning") == 0) {
        getTrace() << "ASSERTION WARNING: ";
    } else {
        // Any other category is named in the line: "network" gives "ASSERTION FAILED (network): ".
        getTrace() << "ASSERTION FAILED (" << category << "): ";
    }
    getTrace() << message;
    // The line feed makes an enabled trace hand its buffer to the destination, so the report is
    // out before finishAssertion can break.
    getTrace().endLine();
}

void finishAssertion(const char* category, const char*, std::uint32_t, const char*) noexcept {
    if (compareText(category, "warning") != 0) {
        nQVBRIXS100_debugBreak();
    }
}

void failRequirement(const char* category, const char* componentName, std::uint32_t lineNumber,
                     const char* fileName, const char* message, const char* explanation) noexcept {
    if (shouldReportAssertion(category, componentName, lineNumber, fileName)) {
        reportAssertion(category, componentName, lineNumber, fileName, message);
        if (explanation != nullptr) {
            // The explanation is a line of its own, with the same component, line number and file
            // in its prefix.
            getTrace().beginLine(componentName, lineNumber, fileName, 104, 0) << explanation;
            getTrace().endLine();
        }
    }
    finishAssertion(category, componentName, lineNumber, fileName);
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
