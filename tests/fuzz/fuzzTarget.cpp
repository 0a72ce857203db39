// SPDX-License-Identifier: MIT
// Set-up shared by every fuzz target, made once before the first input.
#include "tests/fuzz/checkingDestination.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "trace/tTrace.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Every line of the library goes to a destination that checks its pieces.
tCheckingDestination& processDestination() {
    static tCheckingDestination destination;
    return destination;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // A fatal check or a REQUIRE stop ends the process at the breakpoint trap
    // without a crash; abort there so that libFuzzer reports it and keeps the
    // input. A REQUIRE report went to the trace: show its end.
    nSimulation::setBreakpointHandler([] {
        std::fprintf(stderr, "fatal stop at the breakpoint trap; the trace ended with:\n%s\n",
                     processDestination().recentText());
        std::abort();
    });
    nQVDORVAX_1_3::nQVBRIX000::getTrace().setDestination(&processDestination());
    return 0;
}
