// SPDX-License-Identifier: MIT
// Owner of one mutex lock.
#ifndef QVDORVAXU_QUARKS_TMUTEX_H
#define QVDORVAXU_QUARKS_TMUTEX_H

#include "quarks/synchronization.h"
#include "quarks/tStatus.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Ties one lock record to an object's lifetime: the constructor builds it and reports through the
// status, the destructor destroys it. Copying is deleted because two owners would destroy the same
// handle.
class tMutex {
public:
    explicit tMutex(tStatus& status) noexcept { nQVBRIXS100_constructMutex(&lock, status); }
    ~tMutex() { nQVBRIXS100_destructMutex(&lock); }
    tMutex(const tMutex&) = delete;
    tMutex& operator=(const tMutex&) = delete;

    bool acquire(tStatus& status) noexcept { return nQVBRIXS100_acquireMutex(&lock, status); }
    void release() noexcept { nQVBRIXS100_releaseMutex(&lock); }

private:
    nQVBRIXS100_tMutex lock;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
