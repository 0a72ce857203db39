// SPDX-License-Identifier: MIT
// The interface of everything that receives trace text.
#ifndef QVDORVAXU_TRACE_ITRACEDESTINATION_H
#define QVDORVAXU_TRACE_ITRACEDESTINATION_H

#include <cstdint>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Slot order is part of the interface: destructor, writeCount, write,
// configure, getOptions, activate, deactivate, getName.
class iTraceDestination {
public:
    virtual ~iTraceDestination() = 0;
    // Writes at most count characters of the text.
    virtual iTraceDestination& writeCount(const char* text, std::uint32_t count) noexcept = 0;
    // Writes the text; the trace calls this for every piece of a line.
    virtual iTraceDestination& write(const char* text) noexcept = 0;
    // Takes two settings whose meaning is the destination's own.
    virtual void configure(std::int32_t first, std::int32_t second) noexcept = 0;
    // Copies the option text that names the destination into the buffer (cut
    // and terminated when too small); stores its size, NUL included, in
    // *requiredSize when given. Returns the position of the copied NUL, the
    // end of the buffer when cut, or null without a buffer.
    virtual char* getOptions(char* buffer, std::uint32_t size,
                             std::uint32_t* requiredSize) noexcept = 0;
    // Asked before the destination is put in place; false refuses.
    virtual bool activate() noexcept = 0;
    // Told that the destination is no longer in place.
    virtual void deactivate() noexcept = 0;
    virtual const char* getName() noexcept = 0;
};

inline iTraceDestination::~iTraceDestination() {}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
