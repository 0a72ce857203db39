// SPDX-License-Identifier: MIT
// Makes the library's allocations fail on request, on the calling thread
// only, to drive the paths taken when memory runs out.
#ifndef QVDORVAXU_TESTS_UNIT_ALLOCATIONFAILURE_H
#define QVDORVAXU_TESTS_UNIT_ALLOCATIONFAILURE_H

namespace nAllocation {

// While alive, the calling thread's allocations of local and heap memory
// (the simulated machine's, which are all the library makes) after the first
// `spared` ones fail.
class tFailAllocations {
public:
    explicit tFailAllocations(long spared = 0);
    ~tFailAllocations();
    tFailAllocations(const tFailAllocations&) = delete;
    tFailAllocations& operator=(const tFailAllocations&) = delete;
};

// Allocations that failed on purpose since the program started.
long failedCount();

} // namespace nAllocation

#endif
