// SPDX-License-Identifier: MIT
// The library's static objects. They are made in the order written here and
// destroyed in reverse: the empty module record, the process-wide trace
// (holding the address of the console destination), the console destination.
// The loader's attach call comes after all of them and its detach call
// before any is destroyed, so no line is traced without a destination.
// Keep them in this one translation unit so the order holds.
#include "source/tDeviceInfo.h"
#include "trace/tConsoleTraceDestination.h"
#include "trace/tTrace.h"

namespace nQVDORVAX_1_3 {

const tDeviceInfo kEmptyDeviceInfo;

namespace nQVBRIX000 {
namespace {

// Lines of different threads must not mix: the lock is ready before the
// first line. The destination is made after the trace; only its address is
// taken here.
struct tProcessTrace : tTrace {
    tProcessTrace() noexcept : tTrace(&getConsoleTraceDestination()) { enableLocking(); }
};

tProcessTrace processTrace;
tConsoleTraceDestination processConsoleDestination;

} // namespace

tTrace& getTrace() noexcept {
    return processTrace;
}

tConsoleTraceDestination& getConsoleTraceDestination() noexcept {
    return processConsoleDestination;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
