// SPDX-License-Identifier: MIT
// The library's static objects, made by the image's static constructors in
// the order written here: the empty module record, the process-wide trace
// (holding the address of the console destination), the console
// destination. The loader's attach call comes after all of them, so no line
// is traced without a destination. Keep them in this one translation unit
// so the order holds.
//
// The trace and its destination are never destroyed: their destructors
// would go into the C runtime's list of exit functions, whose registration
// can fail. What they hold, the trace's lock, the detach handler releases
// (source/libraryLifetime.cpp), and the attach handler makes again after a
// detach.
#include "source/tDeviceInfo.h"
#include "trace/tConsoleTraceDestination.h"
#include "trace/tTrace.h"

#include <new>
#include <type_traits>

namespace nQVDORVAX_1_3 {

const tDeviceInfo kEmptyDeviceInfo;
static_assert(std::is_trivially_destructible<tDeviceInfo>::value,
              "kEmptyDeviceInfo must need no exit function");

namespace nQVBRIX000 {
namespace {

// Lines of different threads must not mix: the lock is ready before the
// first line. The destination is made after the trace; only its address is
// taken here.
struct tProcessTrace : tTrace {
    tProcessTrace() noexcept : tTrace(&getConsoleTraceDestination()) { enableLocking(); }
};

// An object made in place and never destroyed (no exit function).
template <class tObject>
class tLasting {
public:
    tLasting() noexcept { new (storage) tObject(); }
    tObject& get() noexcept { return *std::launder(reinterpret_cast<tObject*>(storage)); }

private:
    alignas(tObject) unsigned char storage[sizeof(tObject)];
};

tLasting<tProcessTrace> processTrace;
tLasting<tConsoleTraceDestination> processConsoleDestination;

} // namespace

tTrace& getTrace() noexcept {
    return processTrace.get();
}

tConsoleTraceDestination& getConsoleTraceDestination() noexcept {
    return processConsoleDestination.get();
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
