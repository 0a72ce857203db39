// SPDX-License-Identifier: MIT
// Two threads running guarded scopes on one mutex, counting the times one
// thread was inside while the other entered.
#ifndef QVDORVAXU_TESTS_UNIT_GUARDEDSCOPES_H
#define QVDORVAXU_TESTS_UNIT_GUARDEDSCOPES_H

#include "quarks/tMutex.h"
#include "quarks/tMutexGuard.h"
#include "quarks/tStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Runs 2 x 2000 guarded scopes; expects no overlap and no lost update.
inline void expectGuardedScopesOneAfterTheOther(nQVDORVAX_1_3::nQVBRIX000::tMutex& mutex) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> failures{0};
    long counter = 0; // guarded by the mutex alone
    const auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            nQVDORVAX_1_3::nQVBRIX000::tStatus status;
            const nQVDORVAX_1_3::nQVBRIX000::tMutexGuard guard(mutex, status);
            if (!status.isSuccess()) {
                failures.fetch_add(1);
                continue;
            }
            if (inside.fetch_add(1) != 0) {
                overlaps.fetch_add(1);
            }
            ++counter;
            inside.fetch_sub(1);
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, 4000);
}

#endif
