// SPDX-License-Identifier: MIT
// The library's static objects, made by the image's static constructors in
// the order written here: the empty module record, the process-wide trace
// (holding the address of the console destination), the console
// destination. The loader's attach call comes after all of them, so no line
// is traced without a destination. Keep them in this one translation unit
// so the order holds.
//
// The trace and its destination are never destroyed: a destructor would
// need a list of exit functions, which the DLL does not have (with a C
// runtime its registration can fail). What they hold, the trace's lock,
// lives from the attach call to the detach call
// (source/libraryLifetime.cpp): lines of different threads do not mix
// there, the only time the DLL's code runs.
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

// The destination is made after the trace; only its address is taken here.
struct tProcessTrace : tTrace {
    tProcessTrace() noexcept : tTrace(&getConsoleTraceDestination()) {}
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
