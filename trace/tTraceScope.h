// SPDX-License-Identifier: MIT
// One traced scope: an opening line when made, a closing line when
// destroyed, and the lines between indented one level deeper.
#ifndef QVDORVAXU_TRACE_TTRACESCOPE_H
#define QVDORVAXU_TRACE_TTRACESCOPE_H

#include "quarks/tStatus.h"
#include "trace/tTrace.h"

#include <cstdint>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tTraceScope {
public:
    // The texts and the status are not copied: they must outlive the scope.
    // scopeName and status may be null; objectAddress 0 means none.
    tTraceScope(const char* componentName, std::uint32_t lineNumber, const char* fileName,
                std::uint32_t tag, const char* scopeName, std::uint32_t objectAddress,
                const tStatus* status, tTrace& trace) noexcept;
    ~tTraceScope();
    tTraceScope(const tTraceScope&) = delete;
    tTraceScope& operator=(const tTraceScope&) = delete;

private:
    const char* componentName;
    std::uint32_t lineNumber;
    const char* fileName;
    std::uint32_t tag;
    const char* scopeName;
    const tStatus* status;
    tTrace* trace;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
