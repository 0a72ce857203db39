// SPDX-License-Identifier: MIT
// The interface of objects that write themselves into a trace line.
#ifndef QVDORVAXU_TRACE_ITRACEABLE_H
#define QVDORVAXU_TRACE_ITRACEABLE_H

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tTrace;

class iTraceable {
public:
    virtual ~iTraceable() = 0;
    // Appends the object's own text to the trace.
    virtual void traceTo(tTrace& trace) const = 0;
};

inline iTraceable::~iTraceable() {}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
