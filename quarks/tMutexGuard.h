// SPDX-License-Identifier: MIT
// Holds a tMutex for the scope it lives in, when it could be acquired.
#ifndef QVDORVAXU_QUARKS_TMUTEXGUARD_H
#define QVDORVAXU_QUARKS_TMUTEXGUARD_H

#include "quarks/tMutex.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tMutexGuard {
public:
    tMutexGuard(tMutex& mutex, tStatus& status) noexcept
        : held(mutex.acquire(status) ? &mutex : nullptr) {}
    ~tMutexGuard() {
        if (held != nullptr) {
            held->release();
        }
    }
    tMutexGuard(const tMutexGuard&) = delete;
    tMutexGuard& operator=(const tMutexGuard&) = delete;

private:
    tMutex* held;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
