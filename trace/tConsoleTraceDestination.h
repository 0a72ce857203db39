// SPDX-License-Identifier: MIT
// The destination that writes trace text to the debugger output.
#ifndef QVDORVAXU_TRACE_TCONSOLETRACEDESTINATION_H
#define QVDORVAXU_TRACE_TCONSOLETRACEDESTINATION_H

#include "trace/iTraceDestination.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tConsoleTraceDestination final : public iTraceDestination {
public:
    tConsoleTraceDestination& writeCount(const char* text, std::uint32_t count) noexcept override;
    tConsoleTraceDestination& write(const char* text) noexcept override;
    void configure(std::int32_t first, std::int32_t second) noexcept override;
    char* getOptions(char* buffer, std::uint32_t size,
                     std::uint32_t* requiredSize) noexcept override;
    bool activate() noexcept override { return true; }
    void deactivate() noexcept override {}
    const char* getName() noexcept override { return "nQVBRIXS100_printf"; }
};

// The process-wide console destination.
tConsoleTraceDestination& getConsoleTraceDestination() noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
