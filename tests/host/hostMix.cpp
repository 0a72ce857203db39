// SPDX-License-Identifier: MIT
#include "tests/host/hostMix.h"

#include "tests/host/propertyAnswers.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace nHostMix {
namespace {

using nPropertyAnswers::kProperties;
using nPropertyAnswers::kPropertyCount;

// Must differ from the name of every module in the chassis, since getInformation expects it not to
// be found.
const char* const kUnknownName = "no such module";

// What the threads saw that the chassis rules out, kept for the caller.
class tFaults {
public:
    // Called from the host threads at once, hence the lock. The texts stop at 20 but the total
    // goes on: 25 faults leave 20 texts and a faultCount of 25.
    void add(const std::string& fault) {
        const std::lock_guard<std::mutex> hold(lock);
        if (faults.size() < 20) {
            faults.push_back(fault);
        }
        ++total;
    }
    void moveInto(tResult& result) {
        const std::lock_guard<std::mutex> hold(lock);
        result.faultCount = total;
        result.faults = faults;
    }

private:
    std::mutex lock;
    std::vector<std::string> faults;
    int total = 0;
};

// Ends the process with a message if it is not destroyed in time: a deadlock
// would otherwise only show as the test run's timeout.
class tDeadlockWatch {
public:
    // The thread starts in the constructor and uses the object through this, so the object must
    // stay where it is; copying is deleted below.
    explicit tDeadlockWatch(int seconds)
        : watcher([this, seconds] {
              std::unique_lock<std::mutex> hold(lock);
              // The predicate is tested before the first wait and after each wakeup, so an early
              // finish is not missed and a spurious wakeup does not end the wait. The result is
              // false only if the time ran out with finished still false.
              if (!done.wait_for(hold, std::chrono::seconds(seconds),
                                 [this] { return finished; })) {
                  std::fprintf(stderr, "host mix: threads still running after %d s, deadlocked\n",
                               seconds);
                  std::fflush(stderr);
                  // A deadlocked thread cannot be joined, so an orderly return is impossible at
                  // this point.
                  std::abort();
              }
          }) {}
    ~tDeadlockWatch() {
        {
            // Setting the flag under the lock keeps it from changing between the watcher's test
            // and its sleep, where the notification would be lost.
            const std::lock_guard<std::mutex> hold(lock);
            finished = true;
        }
        done.notify_one();
        // The watcher uses the mutex and the condition variable, so it must have ended before they
        // are destroyed.
        watcher.join();
    }
    tDeadlockWatch(const tDeadlockWatch&) = delete;
    tDeadlockWatch& operator=(const tDeadlockWatch&) = delete;

private:
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    // Declared last on purpose of order: members are initialised in declaration order, and the
    // thread uses the three above as soon as it starts.
    std::thread watcher;
};

// Used for each call that takes a record, as an error left in a reused one would make the next
// call do nothing.
nQVBRIXS100_tStatus freshStatus() {
    nQVBRIXS100_tStatus status;
    std::memset(&status, 0, sizeof status);
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    return status;
}

// Each thread has its own object, so the current names, members and where need no lock. The
// chassis is only read, and faults locks itself.
class tHostThread {
public:
    tHostThread(const tQvExports& hostExports, const tChassis& hostChassis, tFaults& found)
        : exports(hostExports), chassis(hostChassis), faults(found) {}

    // One thread's share of the mix, `iterations` calls or until `end`;
    // returns the calls and the refreshes it made.
    std::pair<int, int> run(int thread, int iterations,
                            const std::chrono::steady_clock::time_point* end) {
        int refreshes = 0;
        int i = 0;
        const std::size_t pairCount = chassis.pairs.size();
        // With an end time the iteration limit is ignored, and the clock is read before each call;
        // a call under way is not cut short.
        for (; end != nullptr ? std::chrono::steady_clock::now() < *end : i < iterations; ++i) {
            // The pair changes every 8 calls and is offset by the thread number. Thread 2 at call
            // 20 with three pairs takes (2 + 2) % 3, pair 1.
            const std::size_t pairIndex =
                static_cast<std::size_t>(thread + i / 8) % (pairCount == 0 ? 1 : pairCount);
            const tPair& pair = chassis.pairs[pairIndex];
            // Calls 0 to 15 use the names as given, 16 to 31 the other case, and so on; the
            // expected answers stay the same.
            const bool otherCase = (i / 16) % 2 == 1;
            mfgName = otherCase ? pair.otherCaseMfgName.c_str() : pair.mfgName.c_str();
            deviceName = otherCase ? pair.otherCaseDeviceName.c_str() : pair.deviceName.c_str();
            // Rebuilt in chassis order, which is the order a refresh finds the modules in, so
            // members[k - 1] is the expected answer for index k.
            members.clear();
            for (const tModule& module : chassis.modules) {
                if (module.pair == pairIndex) {
                    members.push_back(&module);
                }
            }
            where = "thread " + std::to_string(thread) + " call " + std::to_string(i) + ": ";
            // Eight calls in a row make one UpdateCache, one GetCount, and two each of the other
            // three kinds. The factor 3 spreads the start: threads 0 to 7 begin at steps 0, 3, 6,
            // 1, 4, 7, 2 and 5.
            switch ((thread * 3 + i) % 8) {
            case 0:
                updateCache();
                ++refreshes;
                break;
            case 1:
                getCount();
                ++refreshes;
                break;
            case 2:
            case 3:
                getCountNoCache();
                break;
            case 4:
            case 5:
                // Runs from 1 to one past the pair's modules and leaves out 0, which is an invalid
                // parameter and not a missing module. With three modules, thread 1 at call 10 asks
                // for 1 + (5 + 1) % 4, index 3.
                getName(1 + (i / 2 + thread) % static_cast<int>(members.size() + 1));
                break;
            default:
                // A pick equal to the number of modules stands for the unknown name. With two
                // modules, thread 0 picks module 0 at call 6 and the unknown name at call 14.
                getInformation(
                    static_cast<std::size_t>(i + thread) % (chassis.modules.size() + 1),
                    kProperties[static_cast<std::size_t>(i / 8 + thread) % kPropertyCount]
                        .property);
                break;
            }
        }
        return {i, refreshes};
    }

private:
    unsigned present() const { return static_cast<unsigned>(members.size()); }

    void updateCache() {
        nQVBRIXS100_tStatus status = freshStatus();
        exports.updateCache(&status);
        if (status.code != kStatusSuccess) {
            faults.add(where + "UpdateCache gave " + std::to_string(status.code));
        }
    }

    // The count belongs to the call's own refresh: always all present.
    void getCount() {
        unsigned count = 0xDEAD;
        const int code = exports.getCount(mfgName, deviceName, &count);
        if (code != kStatusSuccess || count != present()) {
            faults.add(where + "GetCount gave " + std::to_string(code) + ", count " +
                       std::to_string(count));
        }
    }

    // The directory always holds a whole refresh: all of the pair's modules.
    void getCountNoCache() {
        nQVBRIXS100_tStatus status = freshStatus();
        unsigned count = 0xDEAD;
        exports.getCountNoCache(mfgName, deviceName, &count, &status);
        if (status.code != kStatusSuccess || count != present()) {
            faults.add(where + "GetCount_NoCache gave " + std::to_string(status.code) + ", count " +
                       std::to_string(count));
        }
    }

    // A refresh files the modules in the order found, and the directory
    // always holds a whole one: index k is module k, and only an index past
    // the pair's modules is not found.
    void getName(int index) {
        char name[38];
        char resourceName[25];
        const int code = exports.getName(mfgName, deviceName, index, name, resourceName);
        const bool inGroup = index <= static_cast<int>(present());
        // Success is right only inside the group and not-found only outside it. The else branch
        // below reports the two mixed cases and every other code.
        if (code == kStatusSuccess && inGroup) {
            const tModule& module = *members[static_cast<std::size_t>(index - 1)];
            if (module.name != name || module.resourceName != resourceName) {
                faults.add(where + "GetName " + std::to_string(index) + " gave \"" + name +
                           "\", \"" + resourceName + "\"");
            }
        } else if (code != kStatusResourceNotFound || inGroup) {
            faults.add(where + "GetName " + std::to_string(index) + " gave " +
                       std::to_string(code));
        }
    }

    // A module of the chassis (pick < its size), always found, or a name
    // none has, never found.
    void getInformation(std::size_t pick, unsigned property) {
        const bool known = pick < chassis.modules.size();
        const std::string name = known ? chassis.modules[pick].name : kUnknownName;
        unsigned value = 0xDEAD;
        const int code = exports.getInformation(name.c_str(), "", property, &value);
        // For the unknown name the one accepted answer is not-found with the marker still in
        // value, so a write on error counts as a fault too.
        if (code == kStatusSuccess && known) {
            if (value != nPropertyAnswers::answerOf(chassis.modules[pick].identity, property)) {
                faults.add(where + "GetInformation \"" + name + "\" " + std::to_string(property) +
                           " gave " + std::to_string(value));
            }
        } else if (code != kStatusResourceNotFound || value != 0xDEAD || known) {
            faults.add(where + "GetInformation \"" + name + "\" gave " + std::to_string(code));
        }
    }

    const tQvExports& exports;
    const tChassis& chassis;
    tFaults& faults;
    const char* mfgName = nullptr;
    const char* deviceName = nullptr;
    std::vector<const tModule*> members;
    std::string where;
};

} // namespace

tResult run(const tQvExports& exports, const tChassis& chassis, int threads, int iterations,
            int deadlockSeconds, int seconds) {
    tFaults faults;
    // Sized before the threads start, so it does not reallocate. Each thread writes its own slot,
    // and the slots are read after the joins, so no lock is needed.
    std::vector<std::pair<int, int>> counts(static_cast<std::size_t>(threads));
    // From here on the directory holds a whole refresh.
    nQVBRIXS100_tStatus first = freshStatus();
    exports.updateCache(&first);
    if (first.code != kStatusSuccess) {
        faults.add("the refresh before the mix gave " + std::to_string(first.code));
    }
    {
        // Covers the threads but not the refresh above. With a time limit, deadlockSeconds must be
        // well above seconds, or a healthy run is aborted. The block ends the watch once the
        // threads are joined.
        const tDeadlockWatch watch(deadlockSeconds);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<std::thread> running;
        for (int thread = 0; thread < threads; ++thread) {
            // The thread number is copied because the loop variable changes. The rest is captured
            // by reference and stays alive until the joins below.
            running.emplace_back([&, thread] {
                tHostThread host(exports, chassis, faults);
                counts[static_cast<std::size_t>(thread)] =
                    host.run(thread, iterations, seconds > 0 ? &end : nullptr);
            });
        }
        for (std::thread& thread : running) {
            thread.join();
        }
    }
    tResult result;
    result.refreshes = 1; // the one before the mix
    for (const std::pair<int, int>& count : counts) {
        // The refresh before the mix is not among the calls. Eight threads of 200 iterations give
        // 1600 calls and 8 * 50 + 1 = 401 refreshes.
        result.calls += count.first;
        result.refreshes += count.second;
    }
    faults.moveInto(result);
    return result;
}

} // namespace nHostMix
