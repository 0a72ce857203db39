// SPDX-License-Identifier: MIT
#include "tests/unit/allocationFailure.h"

#include "tests/simulatedPlatform/simulatedDevices.h"

namespace nAllocation {

// Turns a scope into a window of failing allocations: the constructor hands the simulation the
// number to spare, the destructor passes -1 to end it.
tFailAllocations::tFailAllocations(long spared) {
    nSimulation::failAllocationsAfter(spared);
}

tFailAllocations::~tFailAllocations() {
    nSimulation::failAllocationsAfter(-1);
}

long failedCount() {
    return nSimulation::failedAllocationCount();
}

} // namespace nAllocation
