// Eight host threads call every export at once over a chassis of five
// modules, two of whose drivers answer only after a pending wait. Checked:
// every call succeeds or fails as the directory at that moment allows, no
// count exceeds the modules present, every name, resource name and property
// belongs to one module of the chassis, each refresh traces every module
// once, and nothing is left held, open or allocated. Run under ThreadSanitizer it also proves
// the directory, the refresh and the trace free of data races.
#include "qvdorvaxu.h"

#include "source/libraryLifetime.h"
#include "tests/unit/deviceScenario.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 200;
// Far beyond what the bounded run needs, even under a sanitizer.
constexpr std::chrono::seconds kDeadlockLimit{120};

struct tModule {
    int slot; // position in the device tree
    int pair; // index in kPairs
    std::uint8_t number;
    std::uint8_t bus;
};

struct tPair {
    const char* mfgName;
    const char* deviceName;
    const char* otherCase; // the same pair in other letter case
    const char* otherCaseDevice;
};

const tPair kPairs[] = {{"ACME", "X-1", "acme", "x-1"}, {"Other", "Y-2", "OTHER", "y-2"}};

// Pair 0 holds slots 0, 1, 3; pair 1 slots 2, 4.
const tModule kModules[] = {
    {0, 0, 1, 11}, {1, 0, 2, 12}, {2, 1, 3, 13}, {3, 0, 4, 14}, {4, 1, 5, 15}};

// Identity bytes whose every field is the module's own: bus, device (the
// number), function (number mod 8), attributes 102, 0 and 101, and the
// descriptive name "<n> 0 0 0 #<n>".
std::string identityOf(const tModule& module) {
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(module.bus);
    bytes[1] = static_cast<char>(module.number);
    bytes[2] = static_cast<char>(module.number % 8);
    bytes[3] = static_cast<char>(module.number + 100);
    bytes[6] = static_cast<char>(module.number + 60);
    bytes[7] = static_cast<char>(module.number + 80);
    bytes[8] = static_cast<char>(module.number);
    bytes[16] = static_cast<char>(module.number);
    return bytes;
}

std::string nameOf(const tModule& module) {
    const std::string n = std::to_string(module.number);
    return n + " 0 0 0 #" + n;
}

std::string resourceNameOf(const tModule& module) {
    return "PXI0::" + std::to_string(module.bus) + "-" + std::to_string(module.number) + "." +
           std::to_string(module.number % 8) + "::INSTR";
}

// Property 0, 100, 101, 102 of the module.
unsigned propertyOf(const tModule& module, unsigned property) {
    switch (property) {
    case 0:
        return module.number + 60u;
    case 100:
        return module.bus;
    case 101:
        return module.number + 80u;
    default:
        return module.number + 100u;
    }
}

// The modules of a pair, in the order the refresh finds them.
std::vector<const tModule*> modulesOf(int pair) {
    std::vector<const tModule*> found;
    for (const tModule& module : kModules) {
        if (module.pair == pair) {
            found.push_back(&module);
        }
    }
    return found;
}

// What the threads saw that they should not have; reported on the main
// thread (GoogleTest's assertions are not thread-safe on every target).
class tFaults {
public:
    void add(const std::string& fault) {
        std::lock_guard<std::mutex> hold(lock);
        if (faults.size() < 20) {
            faults.push_back(fault);
        }
        ++total;
    }
    std::vector<std::string> take(int& count) {
        std::lock_guard<std::mutex> hold(lock);
        count = total;
        return faults;
    }

private:
    std::mutex lock;
    std::vector<std::string> faults;
    int total = 0;
};

// Ends the process with a message if the threads have not all finished in
// time: a deadlock would otherwise only show as the test run's timeout.
class tDeadlockWatch {
public:
    tDeadlockWatch()
        : watcher([this] {
              std::unique_lock<std::mutex> hold(lock);
              if (!done.wait_for(hold, kDeadlockLimit, [this] { return finished; })) {
                  std::fprintf(stderr,
                               "concurrency stress: threads still running after %lld s, "
                               "deadlocked\n",
                               static_cast<long long>(kDeadlockLimit.count()));
                  std::abort();
              }
          }) {}
    ~tDeadlockWatch() {
        {
            std::lock_guard<std::mutex> hold(lock);
            finished = true;
        }
        done.notify_one();
        watcher.join();
    }
    tDeadlockWatch(const tDeadlockWatch&) = delete;
    tDeadlockWatch& operator=(const tDeadlockWatch&) = delete;

private:
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};

class ConcurrencyStress : public tDeviceTest {
protected:
    void SetUp() override {
        tDeviceTest::SetUp();
        for (const tModule& module : kModules) {
            nSimulation::addDevice(moduleDevice(module.slot));
            const std::string path = modulePath(module.slot);
            const tPair& pair = kPairs[module.pair];
            nSimulation::setAnswer(path, 0x226000, nSimulation::answerAtOnce(identityOf(module)));
            nSimulation::setAnswer(path, 0x226004,
                                   nSimulation::answerAtOnce(driverText(pair.mfgName)));
            nSimulation::setAnswer(path, 0x226008,
                                   nSimulation::answerAtOnce(driverText(pair.deviceName)));
        }
        // One driver answers a millisecond late, keeping its refresh stuck
        // while the readers run; another pends and answers at its wait.
        nSimulation::setAnswer(modulePath(1), 0x226004,
                               nSimulation::answerLaterAfter(driverText("ACME"), 1));
        nSimulation::setAnswer(modulePath(2), 0x226000,
                               nSimulation::answerLater(identityOf(kModules[2])));
        ASSERT_TRUE(handleLoaderCall(kProcessAttach));
    }
    void TearDown() override {
        EXPECT_TRUE(handleLoaderCall(kProcessDetach));
        EXPECT_EQ(nSimulation::openMutexCount(), 0);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        EXPECT_EQ(nSimulation::criticalSectionMisuseCount(), 0);
        tDeviceTest::TearDown();
    }
};

// One host thread's share of the mix; returns the refreshes it ran.
int hostThread(int thread, tFaults& faults) {
    int refreshes = 0;
    for (int i = 0; i < kIterations; ++i) {
        const int pairIndex = (thread + i / 8) % 2;
        const tPair& pair = kPairs[pairIndex];
        const bool otherCase = (i / 16) % 2 == 1;
        const char* mfgName = otherCase ? pair.otherCase : pair.mfgName;
        const char* deviceName = otherCase ? pair.otherCaseDevice : pair.deviceName;
        const std::vector<const tModule*> members = modulesOf(pairIndex);
        const unsigned present = static_cast<unsigned>(members.size());
        const std::string where =
            "thread " + std::to_string(thread) + " iteration " + std::to_string(i) + ": ";
        switch ((thread * 3 + i) % 8) {
        case 0: {
            tStatus status;
            qvPeripheralModule_UpdateCache(status);
            ++refreshes;
            if (!status.isSuccess()) {
                faults.add(where + "UpdateCache gave " + std::to_string(status.getCode()));
            }
            break;
        }
        case 1: {
            // The count belongs to the call's own refresh: always all present.
            unsigned count = 99;
            const int code = PXISA_PeripheralModule_GetCount(mfgName, deviceName, &count);
            ++refreshes;
            if (code != kStatusSuccess || count != present) {
                faults.add(where + "GetCount gave " + std::to_string(code) + ", count " +
                           std::to_string(count));
            }
            break;
        }
        case 2:
        case 3: {
            tStatus status;
            unsigned count = 99;
            qvPeripheralModule_GetCount_NoCache(mfgName, deviceName, &count, status);
            if (!status.isSuccess() || count > present) {
                faults.add(where + "GetCount_NoCache gave " + std::to_string(status.getCode()) +
                           ", count " + std::to_string(count));
            }
            break;
        }
        case 4:
        case 5: {
            // A refresh files the modules in the order found, so the group of
            // a pair is always a prefix of its modules: index k is module k.
            const int index = 1 + (i / 2 + thread) % static_cast<int>(present + 1);
            char name[38];
            char resourceName[25];
            const int code =
                PXISA_PeripheralModule_GetName(mfgName, deviceName, index, name, resourceName);
            const bool beyond = index > static_cast<int>(present);
            if (code == kStatusSuccess && !beyond) {
                const tModule& module = *members[static_cast<std::size_t>(index - 1)];
                if (name != nameOf(module) || resourceName != resourceNameOf(module)) {
                    faults.add(where + "GetName " + std::to_string(index) + " gave \"" + name +
                               "\", \"" + resourceName + "\"");
                }
            } else if (code != kStatusResourceNotFound) {
                faults.add(where + "GetName " + std::to_string(index) + " gave " +
                           std::to_string(code));
            }
            break;
        }
        default: {
            // A module of the chassis, or a name none has.
            const unsigned pick = static_cast<unsigned>(i + thread) % 6;
            const unsigned property = (pick * 37u + static_cast<unsigned>(i)) % 4;
            const unsigned propertyCode = property == 0 ? 0 : 99 + property;
            const std::string name = pick < 5 ? nameOf(kModules[pick]) : "9 0 0 0 #9";
            unsigned value = 0xDEAD;
            const int code =
                PXISA_PeripheralModule_GetInformation(name.c_str(), "", propertyCode, &value);
            const bool known = pick < 5;
            if (code == kStatusSuccess && known) {
                if (value != propertyOf(kModules[pick], propertyCode)) {
                    faults.add(where + "GetInformation " + name + " " +
                               std::to_string(propertyCode) + " gave " + std::to_string(value));
                }
            } else if (code != kStatusResourceNotFound || value != 0xDEAD) {
                faults.add(where + "GetInformation " + name + " gave " + std::to_string(code));
            }
            break;
        }
        }
    }
    return refreshes;
}

} // namespace

TEST_F(ConcurrencyStress, eightThreadsMixEveryExport) {
    tFaults faults;
    std::vector<int> refreshes(kThreads, 0);
    {
        const tDeadlockWatch watch;
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                refreshes[static_cast<std::size_t>(thread)] = hostThread(thread, faults);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    int faultCount = 0;
    for (const std::string& fault : faults.take(faultCount)) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(faultCount, 0);

    // Each refresh traced a "Device found" and an "Opening" line per module:
    // none stopped early or ran into another.
    int refreshCount = 0;
    for (const int count : refreshes) {
        refreshCount += count;
    }
    ASSERT_GT(refreshCount, 0);
    std::map<std::string, int> lines;
    std::string text = capture.takeText();
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "unterminated line";
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.rfind("[qvdorvaxu--", 0), 0u) << line;
        ++lines[messageOf(line)];
        start = end + 1;
    }
    std::map<std::string, int> expected;
    for (const tModule& module : kModules) {
        expected["Opening \"" + modulePath(module.slot) + "\": success"] = refreshCount;
    }
    expected["Device found: "] = refreshCount * 5;
    EXPECT_EQ(lines, expected);

    // Afterwards the directory is whole again.
    for (int pair = 0; pair < 2; ++pair) {
        tStatus status;
        unsigned count = 0;
        qvPeripheralModule_GetCount_NoCache(kPairs[pair].mfgName, kPairs[pair].deviceName, &count,
                                            status);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_EQ(count, modulesOf(pair).size());
    }
    std::printf("concurrency stress: %d threads, %d calls, %d refreshes\n", kThreads,
                kThreads * kIterations, refreshCount);
}
