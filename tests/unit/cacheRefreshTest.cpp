// SPDX-License-Identifier: MIT
#include "qvdorvaxu.h"

#include "source/cacheRefresh.h"
#include "source/libraryLifetime.h"
#include "tests/unit/allocationFailure.h"
#include "tests/unit/attachedLibrary.h"
#include "tests/unit/deviceRecords.h"
#include "tests/unit/deviceScenario.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using nQVDORVAX_1_3::getDeviceList;
using nQVDORVAX_1_3::handleLoaderCall;
using nQVDORVAX_1_3::kProcessAttach;
using nQVDORVAX_1_3::kProcessDetach;
using nQVDORVAX_1_3::refreshAndCount;
using nQVDORVAX_1_3::refreshDeviceList;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nSimulation::tOperation;

namespace {

// The first `count` of the three modules, by name.
std::vector<std::string> firstModules(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back(moduleName(i));
    }
    return names;
}

class CacheRefresh : public tAttachedLibraryTest {
protected:
    // Three modules of one pair; the second answers its manufacturer name
    // after a pending wait.
    static void threeModules() {
        for (int i = 0; i < 3; ++i) {
            addAnsweringModule(i, "ACME", "X-1", static_cast<std::uint8_t>(i + 1));
        }
        nSimulation::setAnswer(modulePath(1), 0x226004,
                               nSimulation::answerLater(driverText("ACME")));
    }

    static std::int32_t updateCache() {
        tStatus status;
        qvPeripheralModule_UpdateCache(status);
        return status.getCode();
    }
};

} // namespace

TEST_F(CacheRefresh, noModuleLeavesTheDirectoryEmpty) {
    EXPECT_EQ(updateCache(), kStatusSuccess);
    unsigned count = 99;
    EXPECT_EQ(PXISA_PeripheralModule_GetCount("ACME", "X-1", &count), kStatusSuccess);
    EXPECT_EQ(count, 0u);
    capture.takePieces();
}

TEST_F(CacheRefresh, aModuleGetsOneRecordUnderItsNarrowedNames) {
    addAnsweringModule(0, "ACME", "X-1", 7);
    unsigned count = 0;
    EXPECT_EQ(PXISA_PeripheralModule_GetCount("acme", "x-1", &count), kStatusSuccess);
    EXPECT_EQ(count, 1u);
    char name[38];
    char resourceName[25];
    ASSERT_EQ(PXISA_PeripheralModule_GetName("ACME", "X-1", 1, name, resourceName), kStatusSuccess);
    EXPECT_STREQ(name, "7 0 0 0 #7");
    EXPECT_STREQ(resourceName, "PXI0::18-0.0::INSTR");
    unsigned bus = 0;
    EXPECT_EQ(PXISA_PeripheralModule_GetInformation(name, "", QVDORVAXU_PROPERTY_BUS, &bus),
              kStatusSuccess);
    EXPECT_EQ(bus, 18u);
    // The three requests, in order, each with no input.
    const std::vector<nSimulation::tRequest> requests = nSimulation::sentRequests();
    ASSERT_EQ(requests.size(), 3u);
    const std::uint32_t codes[] = {0x226000, 0x226004, 0x226008};
    const std::uint32_t sizes[] = {24, 510, 510};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].code, codes[i]);
        EXPECT_EQ(requests[i].inputSize, 0u);
        EXPECT_EQ(requests[i].outputSize, sizes[i]);
    }
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> found;
        for (const std::string& piece : capture.takePieces()) {
            found.push_back(messageOf(piece));
        }
        return found;
    }();
    EXPECT_EQ(lines, (std::vector<std::string>{"Device found: \n",
                                               "Opening \"" + modulePath(0) + "\": success\n"}));
}

// With the trace's tags shown, each line of a refresh carries its tag: 104
// for the failed detail read, 105 for every other line.
TEST_F(CacheRefresh, eachTraceLineCarriesItsTag) {
    struct tShownTags {
        tShownTags() { nQVDORVAX_1_3::nQVBRIX000::getTrace().setShowTag(true); }
        ~tShownTags() { nQVDORVAX_1_3::nQVBRIX000::getTrace().setShowTag(false); }
    } shown;
    // "tag message" of each line: the tag is the prefix's last field; the
    // line numbers a message names are left out.
    const auto tagged = [this] {
        std::vector<std::string> lines;
        for (const std::string& piece : capture.takePieces()) {
            std::string prefix = piece.substr(0, piece.find("] "));
            prefix.erase(prefix.find_last_not_of('-') + 1);
            lines.push_back(prefix.substr(prefix.rfind("--") + 2) + " " +
                            std::regex_replace(messageOf(piece), std::regex(":[0-9]+"), ""));
        }
        return lines;
    };
    struct tCase {
        const char* label;
        void (*script)();
        std::vector<std::string> lines;
    };
    const std::string open = "105 Opening \"" + modulePath(0) + "\": ";
    const tCase cases[] = {
        {"a module that answers",
         [] { addAnsweringModule(0, "ACME", "X-1", 1); },
         {"105 Device found: \n", open + "success\n"}},
        {"a module without an interface",
         [] {
             nSimulation::tSimulatedDevice device = moduleDevice(0);
             device.interfaces[0].enabled = false;
             nSimulation::addDevice(device);
         },
         {"105 SetupDiEnumDeviceInterfacesA failed at index 0: 0x00000103\n"}},
        {"the detail's size cannot be had",
         [] {
             addAnsweringModule(0, "ACME", "X-1", 1);
             nSimulation::injectFailure(tOperation::readInterfaceDetail, 1, 31);
         },
         {"105 SetupDiGetDeviceInterfaceDetailA failed: error = 0x0000001F\n"}},
        {"the detail cannot be read",
         [] {
             addAnsweringModule(0, "ACME", "X-1", 1);
             nSimulation::injectFailure(tOperation::readInterfaceDetail, 2, 31);
         },
         {"104 SetupDiGetDeviceInterfaceDetailA query interface failed\n"}},
        {"a module that cannot be opened",
         [] { nSimulation::addDevice(moduleDevice(0)); },
         {"105 Device found: \n",
          "105 translateOSToPALStatus(): win32Status: 2 from "
          "protons/driver/win32U/tDeviceProxy.h => brixStatus: -52006\n",
          open + "failed\n"}},
        {"a request failing with an unmapped number",
         [] {
             addAnsweringModule(0, "ACME", "X-1", 1);
             nSimulation::setAnswer(modulePath(0), 0x226000, nSimulation::answerFailing(54));
         },
         {"105 Device found: \n", open + "success\n",
          "105 Unmapped status was 36, from protons/driver/win32U/tDeviceProxy.h\n"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        c.script();
        updateCache();
        EXPECT_EQ(tagged(), c.lines);
    }
}

TEST_F(CacheRefresh, modulesOfOnePairStayInTheOrderFound) {
    threeModules();
    addAnsweringModule(3, "Other", "Y", 9);
    EXPECT_EQ(updateCache(), kStatusSuccess);
    EXPECT_EQ(namesOf("ACME", "X-1"), firstModules(3));
    EXPECT_EQ(namesOf("other", "y"), std::vector<std::string>{moduleName(9)});
    capture.takePieces();
}

TEST_F(CacheRefresh, aFailureOnTheThirdModuleKeepsTheFirstTwo) {
    threeModules();
    nSimulation::setAnswer(modulePath(2), 0x226008, nSimulation::answerFailing(5));
    unsigned count = 99;
    EXPECT_EQ(PXISA_PeripheralModule_GetCount("ACME", "X-1", &count), kStatusAccessDenied);
    EXPECT_EQ(count, 99u);
    // GetName does not refresh: the two records are there.
    EXPECT_EQ(namesOf("ACME", "X-1"), firstModules(2));
    // On every thread: GetCount_NoCache on another counts them, with success.
    tStatus status;
    unsigned cached = 99;
    std::thread([&] {
        qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &cached, status);
    }).join();
    EXPECT_EQ(status.getCode(), kStatusSuccess);
    EXPECT_EQ(cached, 2u);
    capture.takePieces();
}

TEST_F(CacheRefresh, aFailingRequestOfTheSecondModuleStopsTheRest) {
    threeModules();
    nSimulation::setAnswer(modulePath(1), 0x226004, nSimulation::answerFailing(1117));
    tStatus status;
    qvPeripheralModule_UpdateCache(status);
    EXPECT_EQ(status.getCode(), kStatusHardwareFault);
    EXPECT_STREQ(status.getFileName(), "protons/driver/win32U/tDeviceProxy.h");
    EXPECT_EQ(namesOf("ACME", "X-1"), firstModules(1));
    // The third module is never opened, nor the second asked its device name.
    EXPECT_EQ(nSimulation::openedPaths(), (std::vector<std::string>{modulePath(0), modulePath(1)}));
    EXPECT_EQ(nSimulation::sentRequests().size(), 5u);
    capture.takePieces();
}

// A refresh makes four blocks on the private heap when the chassis is as
// large as the last published scan's and its names are short: the
// descriptor list with room for every module from the start, the records,
// their order and the names; none per module. The first refresh, with no
// scan published before it, grows the list.
TEST_F(CacheRefresh, aRefreshOfAnUnchangedChassisMakesFourBlocks) {
    constexpr int kModules = 20; // more than the first room of a growing array
    for (int i = 0; i < kModules; ++i) {
        addAnsweringModule(i, "ACME", "X-1", static_cast<std::uint8_t>(i + 1));
    }
    const auto blocksOfARefresh = [] {
        const unsigned before = nSimulation::callCount(tOperation::allocatePrivate);
        EXPECT_EQ(updateCache(), kStatusSuccess);
        return nSimulation::callCount(tOperation::allocatePrivate) - before;
    };
    EXPECT_GT(blocksOfARefresh(), 4u); // the first: the list grows
    EXPECT_EQ(blocksOfARefresh(), 4u);
    EXPECT_EQ(blocksOfARefresh(), 4u);
    EXPECT_EQ(getDeviceList().publishedSize(), static_cast<std::size_t>(kModules));
    EXPECT_EQ(namesOf("ACME", "X-1").size(), static_cast<std::size_t>(kModules));
    capture.takePieces();
}

// Texts that differ but give the same name bytes (the header's Names): the
// two modules of each case file under one pair, counted and listed under
// those bytes.
TEST_F(CacheRefresh, differentTextsOfOneNameFileAsOnePair) {
    const std::u16string cjk(1, u'\u6771');
    std::u16string cjk85;
    std::string cjkBytes;
    for (int i = 0; i < 85; ++i) {
        cjk85 += cjk;
        cjkBytes += "\xe6\x9d\xb1";
    }
    struct tCase {
        const char* label;
        std::u16string first;
        std::u16string second;
        std::string name; // the bytes both file under
    };
    const tCase cases[] = {
        {"Latin-1 and UTF-8 of the same bytes", u"\u00c5\u00a1koda", u"\u0161koda", "\xc5\xa1koda"},
        {"an unpaired surrogate and U+FFFD", u"x\xd800", u"x\ufffd", "x\xef\xbf\xbd"},
        {"two unpaired surrogates", u"\xdc00", u"\xdbff", "\xef\xbf\xbd"},
        {"86 and 85 CJK characters at the 255-byte cut", cjk85 + cjk, cjk85, cjkBytes},
        {"a text that goes on after a NUL", std::u16string(u"ACME\0B", 6), u"ACME", "ACME"},
        {"the letter case of A to Z (a group, not one name)", u"ACME", u"acme", "Acme"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        nSimulation::reset();
        for (int i = 0; i < 2; ++i) {
            nSimulation::addDevice(moduleDevice(i));
            const std::string path = modulePath(i);
            nSimulation::setAnswer(
                path, 0x226000,
                nSimulation::answerAtOnce(identityBytes(static_cast<std::uint8_t>(i + 1))));
            nSimulation::setAnswer(
                path, 0x226004, nSimulation::answerAtOnce(driverText(i == 0 ? c.first : c.second)));
            nSimulation::setAnswer(path, 0x226008, nSimulation::answerAtOnce(driverText("X")));
        }
        unsigned count = 0;
        EXPECT_EQ(PXISA_PeripheralModule_GetCount(c.name.c_str(), "X", &count), kStatusSuccess);
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(namesOf(c.name.c_str(), "X"), firstModules(2));
    }
    capture.takePieces();
}

// Names longer than the room a refresh makes for them beforehand: the room
// grows as modules are filed, and when it cannot, the refresh stops there
// with kStatusMemoryFull and publishes the modules filed before, as after
// any failure. Every private allocation of the refresh fails in turn.
TEST_F(CacheRefresh, longNamesGrowTheirRoomOrStopTheRefreshThere) {
    const std::string tail(200, 'n');
    const std::string spellings[] = {"ACME" + tail, "acme" + tail, "AcMe" + tail};
    for (int i = 0; i < 3; ++i) {
        addAnsweringModule(i, spellings[i], "X-1", static_cast<std::uint8_t>(i + 1));
    }
    const unsigned before = nSimulation::callCount(tOperation::allocatePrivate);
    ASSERT_EQ(updateCache(), kStatusSuccess);
    const unsigned allocations = nSimulation::callCount(tOperation::allocatePrivate) - before;
    EXPECT_EQ(namesOf(spellings[1].c_str(), "x-1"), firstModules(3));
    tStatus status;
    const nQVDORVAX_1_3::tDeviceInfo second =
        getDeviceList().getDeviceInfo({spellings[0].c_str(), "X-1"}, 2, status);
    EXPECT_EQ(second.mfgName.c_str(), spellings[1]);

    std::vector<std::size_t> filedBeforeFailing;
    for (unsigned occurrence = 1; occurrence <= allocations; ++occurrence) {
        publishRecords(getDeviceList(), {});
        nSimulation::injectFailure(tOperation::allocatePrivate, occurrence, 8);
        EXPECT_EQ(updateCache(), kStatusMemoryFull) << occurrence;
        const std::vector<std::string> filed = namesOf(spellings[0].c_str(), "X-1");
        EXPECT_EQ(filed, firstModules(static_cast<int>(filed.size()))) << occurrence;
        filedBeforeFailing.push_back(filed.size());
    }
    // Some allocations come after a module was filed.
    EXPECT_GT(*std::max_element(filedBeforeFailing.begin(), filedBeforeFailing.end()), 0u);
    capture.takePieces();
}

// A module whose identity or name request fails, at once or after a pending
// wait, is not filed at all: not under its pair, nor under the empty pair
// its record holds then, nor by the empty descriptive name.
TEST_F(CacheRefresh, aModuleWhoseRequestFailsIsNotFiled) {
    struct tCase {
        std::uint32_t code;
        bool pending;
        std::int32_t status;
    };
    const tCase cases[] = {
        {0x226000, false, kStatusHardwareFault}, {0x226000, true, kStatusSoftwareFault},
        {0x226004, false, kStatusHardwareFault}, {0x226004, true, kStatusSoftwareFault},
        {0x226008, false, kStatusHardwareFault}, {0x226008, true, kStatusSoftwareFault},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.pending ? " pending" : " at once"));
        nSimulation::reset();
        addAnsweringModule(0, "ACME", "X-1", 1);
        nSimulation::setAnswer(modulePath(0), c.code,
                               c.pending ? nSimulation::answerLaterFailing(1117)
                                         : nSimulation::answerFailing(1117));
        EXPECT_EQ(updateCache(), c.status);
        EXPECT_TRUE(namesOf("ACME", "X-1").empty());
        EXPECT_TRUE(namesOf("", "").empty());
        EXPECT_TRUE(namesOf("ACME", "").empty());
        tStatus status;
        unsigned count = 99;
        qvPeripheralModule_GetCount_NoCache("", "", &count, status);
        EXPECT_EQ(count, 0u);
        unsigned value = 99;
        EXPECT_EQ(PXISA_PeripheralModule_GetInformation("", "", QVDORVAXU_PROPERTY_BUS, &value),
                  kStatusResourceNotFound);
        capture.takePieces();
    }
}

TEST_F(CacheRefresh, aStatusHoldingAnErrorLeavesTheDirectoryAlone) {
    threeModules();
    ASSERT_EQ(updateCache(), kStatusSuccess);
    nSimulation::addDevice(moduleDevice(5)); // would fail to open if it were tried
    const unsigned setsBefore = nSimulation::callCount(tOperation::openInterfaceDeviceSet);
    tStatus status;
    status.setCode(-52013, "host", "host.c", 3);
    qvPeripheralModule_UpdateCache(status);
    // The refresh itself does nothing either, whoever calls it.
    refreshDeviceList(getDeviceList(), status);
    refreshAndCount(getDeviceList(), {"ACME", "X-1"}, status);
    EXPECT_EQ(status.getCode(), -52013);
    EXPECT_EQ(nSimulation::callCount(tOperation::openInterfaceDeviceSet), setsBefore);
    EXPECT_EQ(namesOf("ACME", "X-1"), firstModules(3));
    capture.takePieces();
}

TEST_F(CacheRefresh, getCountWithAMissingArgumentDoesNotRefresh) {
    threeModules();
    unsigned count = 99;
    EXPECT_EQ(PXISA_PeripheralModule_GetCount(nullptr, "X-1", &count), kStatusInvalidParameter);
    EXPECT_EQ(PXISA_PeripheralModule_GetCount("ACME", nullptr, &count), kStatusInvalidParameter);
    EXPECT_EQ(PXISA_PeripheralModule_GetCount("ACME", "X-1", nullptr), kStatusInvalidParameter);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(nSimulation::callCount(tOperation::openInterfaceDeviceSet), 0u);
}

TEST_F(CacheRefresh, aWarningInTheHostsStatusStaysAndTheRefreshRuns) {
    threeModules();
    tStatus status;
    status.setCode(52011, "host", "host.c", 3);
    qvPeripheralModule_UpdateCache(status);
    EXPECT_EQ(status.getCode(), 52011);
    EXPECT_STREQ(status.getFileName(), "host.c");
    EXPECT_EQ(namesOf("ACME", "X-1"), firstModules(3));
    capture.takePieces();
}

// Every platform operation of a refresh over three modules fails in turn,
// at every occurrence, leaving each of several error numbers: its own, none
// (0), "pending" (997), "buffer too small" (122) and one the table does not
// hold. The status is what that failure gives, never success for a step that
// failed, the directory holds what was filed before it, and nothing stays
// open or allocated.
TEST_F(CacheRefresh, failureSweep) {
    struct tExpected {
        std::int32_t code;
        std::vector<std::string> names;
    };
    constexpr std::uint32_t kOwnError = 0xFFFFFFFFu; // the operation's usual number
    constexpr std::uint32_t kUnknownError = 54;      // ERROR_NETWORK_BUSY, not in the table
    // What failing the n-th call (from 1) of an operation with an error gives.
    const auto expected = [](tOperation operation, unsigned n, std::uint32_t error) -> tExpected {
        const auto translated = [error](std::int32_t own) -> std::int32_t {
            switch (error) {
            case 122:
                return kStatusBufferTooSmall;
            case kOwnError:
                return own;
            default: // 0, 997 and unknown numbers: the table's default error
                return kStatusHardwareFault;
            }
        };
        switch (operation) {
        case tOperation::openInterfaceDeviceSet:
        case tOperation::readInterfaceDetail:
            return {kStatusSoftwareFault, {}};
        case tOperation::readDeviceProperty:
            // Reads 1, 3, 6 and 9 are the first of their buffer (the first
            // module's description, each hardware identifier): "too small"
            // there gets a buffer and the read succeeds. Anywhere else a
            // "too small" that asks for no more room is a failed read.
            if (error == 122 && (n == 1 || n == 3 || n == 6 || n == 9)) {
                return {kStatusSuccess, firstModules(3)};
            }
            return {kStatusSoftwareFault, {}};
        case tOperation::allocateLocal:
        case tOperation::allocateHeap:
        case tOperation::allocatePrivate: // before a module is asked: nothing filed
            return {kStatusMemoryFull, {}};
        case tOperation::enumerateDevice: // the enumeration ends early
            return {kStatusSuccess, firstModules(static_cast<int>(n) - 1)};
        case tOperation::enumerateInterface: { // that one module is left out
            std::vector<std::string> names = firstModules(3);
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(n - 1));
            return {kStatusSuccess, names};
        }
        case tOperation::openDeviceFile:
            return {translated(kStatusHardwareFault), firstModules(static_cast<int>(n) - 1)};
        case tOperation::deviceIoControl: {
            const std::vector<std::string> before = firstModules(static_cast<int>((n - 1) / 3));
            // "Pending" is waited for; no request is outstanding, so the
            // wait fails.
            if (error == 997) {
                return {kStatusSoftwareFault, before};
            }
            return {translated(kStatusHardwareFault), before};
        }
        case tOperation::waitForRequest: // only the second module pends
            return {kStatusSoftwareFault, firstModules(1)};
        case tOperation::waitForMutex: // the one wait publishes: the directory stays
            return {kStatusWaitFailed, {"sentinel"}};
        case tOperation::enterCriticalSection: // the trace goes on without its lock
            return {kStatusSuccess, firstModules(3)};
        default:
            ADD_FAILURE() << "no expectation for operation " << static_cast<unsigned>(operation);
            return {};
        }
    };
    const tOperation operations[] = {
        tOperation::openInterfaceDeviceSet, tOperation::enumerateDevice,
        tOperation::readDeviceProperty,     tOperation::enumerateInterface,
        tOperation::readInterfaceDetail,    tOperation::allocateLocal,
        tOperation::allocateHeap,           tOperation::allocatePrivate,
        tOperation::openDeviceFile,         tOperation::deviceIoControl,
        tOperation::waitForRequest,         tOperation::waitForMutex,
        tOperation::enterCriticalSection,
    };
    // The numbers left with each failure; the locks take a wait result.
    const auto errorsOf = [](tOperation operation) -> std::vector<std::uint32_t> {
        if (operation == tOperation::waitForMutex) {
            return {static_cast<std::uint32_t>(nPlatform::tWaitResult::failed)};
        }
        if (operation == tOperation::enterCriticalSection) {
            return {0};
        }
        return {kOwnError, 0, 997, 122, kUnknownError};
    };
    const auto ownError = [](tOperation operation) -> std::uint32_t {
        return operation == tOperation::readDeviceProperty ? 13u : 1117u;
    };
    const auto prepare = [] {
        EXPECT_TRUE(handleLoaderCall(kProcessDetach));
        nSimulation::reset();
        threeModules();
        EXPECT_TRUE(handleLoaderCall(kProcessAttach));
        publishRecords(getDeviceList(), {makeRecord("ACME", "X-1", "sentinel")});
    };
    // A clean run counts the calls of each operation made by the refresh.
    prepare();
    std::vector<unsigned> calls;
    for (const tOperation operation : operations) {
        calls.push_back(nSimulation::callCount(operation));
    }
    ASSERT_EQ(updateCache(), kStatusSuccess);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i] = nSimulation::callCount(operations[i]) - calls[i];
        EXPECT_GT(calls[i], 0u) << static_cast<unsigned>(operations[i]);
    }
    unsigned failurePoints = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        for (const std::uint32_t error : errorsOf(operations[i])) {
            for (unsigned n = 1; n <= calls[i]; ++n) {
                prepare();
                ++failurePoints;
                nSimulation::injectFailure(operations[i], n,
                                           error == kOwnError ? ownError(operations[i]) : error);
                const tExpected want = expected(operations[i], n, error);
                const std::int32_t code = updateCache();
                const std::string where =
                    "operation " + std::to_string(static_cast<unsigned>(operations[i])) + " call " +
                    std::to_string(n) + " error " + std::to_string(error);
                EXPECT_EQ(code, want.code) << where;
                EXPECT_EQ(namesOf("ACME", "X-1"), want.names) << where;
                // The module that failed is not filed under the names it
                // never gave.
                EXPECT_TRUE(namesOf("", "").empty()) << where;
                EXPECT_EQ(nSimulation::openDeviceSetCount(), 0) << where;
                EXPECT_EQ(nSimulation::openDeviceFileCount(), 0) << where;
                EXPECT_EQ(nSimulation::outstandingRequestCount(), 0) << where;
                EXPECT_EQ(nSimulation::heldMutexCount(), 0) << where;
                EXPECT_EQ(nSimulation::criticalSectionMisuseCount(), 0) << where;
                // The directory's memory goes with it; nothing else may stay.
                EXPECT_TRUE(handleLoaderCall(kProcessDetach));
                EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0) << where;
                EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0) << where;
                EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0) << where;
            }
        }
    }
    // Memory runs out from every allocation on in turn, local and heap
    // alike. A refresh has all the memory it needs before it asks its first
    // module (a record's room for every module found), so none was filed
    // before the failure: the refresh reports it and publishes an empty
    // directory in place of the sentinel.
    unsigned allocations = 0;
    for (long spared = 0;; ++spared) {
        prepare();
        std::int32_t code = 0;
        const long failedBefore = nAllocation::failedCount();
        {
            nAllocation::tFailAllocations failing(spared);
            code = updateCache();
        }
        if (nAllocation::failedCount() == failedBefore) {
            EXPECT_EQ(code, kStatusSuccess);
            break; // every allocation of the refresh was spared: done
        }
        ++allocations;
        EXPECT_EQ(code, kStatusMemoryFull) << "allocation " << spared;
        EXPECT_TRUE(nSimulation::openedPaths().empty()) << "allocation " << spared;
        EXPECT_TRUE(namesOf("ACME", "X-1").empty()) << "allocation " << spared;
        EXPECT_EQ(nSimulation::openDeviceFileCount(), 0);
        EXPECT_EQ(nSimulation::heldMutexCount(), 0);
        EXPECT_TRUE(handleLoaderCall(kProcessDetach));
        EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0) << "allocation " << spared;
        EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0) << "allocation " << spared;
        EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0) << "allocation " << spared;
    }
    EXPECT_GT(allocations, 0u);
    std::printf("failure sweep: %u platform failure points, %u allocation failure points\n",
                failurePoints, allocations);
    capture.takePieces();
}

// Refreshes and reads on several threads at once: the directory is empty
// until the first refresh publishes, then always holds a whole refresh.
TEST_F(CacheRefresh, concurrentRefreshesAndReads) {
    threeModules();
    std::atomic<bool> wrong{false};
    const auto refresher = [&](bool viaGetCount) {
        for (int i = 0; i < 60; ++i) {
            unsigned count = 0;
            if (viaGetCount) {
                if (PXISA_PeripheralModule_GetCount("ACME", "X-1", &count) != kStatusSuccess ||
                    count != 3) {
                    wrong = true;
                }
            } else if (updateCache() != kStatusSuccess) {
                wrong = true;
            }
        }
    };
    const auto reader = [&] {
        for (int i = 0; i < 300; ++i) {
            tStatus status;
            unsigned count = 0;
            qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, status);
            if (!status.isSuccess() || (count != 0 && count != 3)) {
                wrong = true;
            }
            char name[38];
            char resourceName[25];
            if (PXISA_PeripheralModule_GetName("ACME", "X-1", 1, name, resourceName) ==
                    kStatusSuccess &&
                std::strcmp(name, "1 0 0 0 #1") != 0) {
                wrong = true;
            }
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(refresher, true);
    threads.emplace_back(refresher, true);
    threads.emplace_back(refresher, false);
    threads.emplace_back(reader);
    threads.emplace_back(reader);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(wrong.load());
    capture.takePieces();
}
