// SPDX-License-Identifier: MIT
// The rules of the simulated devices that tests of the finder, the proxy and
// the refresh rely on.
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/allocationFailure.h"
#include "tests/unit/simulatedTest.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using nSimulation::tOperation;
using nSimulation::tSimulatedDevice;

namespace {

// These are Windows error numbers; the simulated calls leave them for lastErrorOfThread as the
// system leaves them for GetLastError.
constexpr std::uint32_t kInvalidData = 13;
constexpr std::uint32_t kInsufficientBuffer = 122;
constexpr std::uint32_t kNoMoreItems = 259;
constexpr std::uint32_t kIoPending = 997;

// The interface class the sets are opened for in these tests. The path in
// interfaceDetailReadsInTwoCalls ends with the same GUID in lower case.
const nPlatform::tGuid kModules = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};
// A second interface class, needed to show that a set opened for kModules leaves other interfaces
// out.
const nPlatform::tGuid kOther = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
// A setup class belongs to the device, not to an interface. It comes back in the device record and
// plays no part in choosing what a set holds.
const nPlatform::tGuid kSetupClass = {
    0x4D36E97D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The hardware ids, bus number and address stay unset, and reading an unset property fails with
// kInvalidData. Tests that need them fill them in before addDevice.
tSimulatedDevice deviceWith(std::vector<nSimulation::tSimulatedInterface> interfaces) {
    tSimulatedDevice device;
    device.setupClass = kSetupClass;
    device.description = nSimulation::text("PXIe module");
    device.interfaces = std::move(interfaces);
    return device;
}

// The path of the index-th interface of the class in the set, through the
// two-call detail read; empty when there is no such interface.
std::string interfacePath(nPlatform::tDeviceSet set, const nPlatform::tGuid& interfaceClass,
                          std::uint32_t index) {
    nPlatform::tInterfaceRecord record{};
    if (!nPlatform::enumerateInterface(set, interfaceClass, index, &record)) {
        return "";
    }
    std::uint32_t size = 0;
    // The first call has no buffer and must fail, but it still stores the size needed. That size
    // covers the leading size field, the path and its NUL.
    EXPECT_FALSE(nPlatform::readInterfaceDetail(set, record, nullptr, 0, &size));
    void* detail = nPlatform::allocateHeap(size);
    EXPECT_TRUE(nPlatform::readInterfaceDetail(set, record, detail, size, nullptr));
    // The path is copied into a string while the block is still allocated, since the block is
    // freed on the next line.
    const std::string path = nPlatform::interfaceDetailPath(detail, size);
    nPlatform::freeHeap(detail);
    return path;
}

// Counts by asking for rising indexes until one fails. The failing call's error is left in place,
// so a caller can check that it was kNoMoreItems.
std::uint32_t deviceCount(nPlatform::tDeviceSet set) {
    std::uint32_t count = 0;
    nPlatform::tDeviceRecord record{};
    while (nPlatform::enumerateDevice(set, count, &record)) {
        ++count;
    }
    return count;
}

} // namespace

class SimulatedDevices : public tSimulatedTest {
protected:
    // Runs after each test of the fixture, so a test has to close and free what it took. One that
    // leaves something behind on purpose calls reset first, which clears the counters.
    void TearDown() override {
        EXPECT_EQ(nSimulation::openDeviceSetCount(), 0);
        EXPECT_EQ(nSimulation::openDeviceFileCount(), 0);
        EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
        EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
        EXPECT_EQ(nSimulation::outstandingRequestCount(), 0);
        EXPECT_EQ(nSimulation::releaseFaultCount(), 0);
    }
};

// Devices and interfaces of a set pair up by index only: a device whose
// interface is disabled still counts, one with two interfaces shifts the rest.
TEST_F(SimulatedDevices, devicesAndInterfacesOfASetPairUpByIndexOnly) {
    // Opened for kModules, the set below gets three devices: this one, b and the one whose
    // interface c is disabled. It gets three interfaces as well: a1, a2 and b. The counts agree
    // although the entries at one index need not belong together.
    nSimulation::addDevice(deviceWith({{kModules, "a1"}, {kModules, "a2"}}));
    nSimulation::addDevice(deviceWith({{kOther, "other"}}));
    tSimulatedDevice absent = deviceWith({{kModules, "absent"}});
    // An absent device appears in neither kind of set, even though its interface is of the right
    // class.
    absent.present = false;
    nSimulation::addDevice(absent);
    // The instance number is kept to prove below that the device at index 1 really is this one.
    const unsigned b = nSimulation::addDevice(deviceWith({{kModules, "b"}, {kOther, "b-other"}}));
    nSimulation::addDevice(deviceWith({{kModules, "c", false}}));

    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(deviceCount(set), 3u);
    // deviceCount stopped at index 3, and the reason must be the end of the list, not another
    // failure.
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kNoMoreItems);

    nPlatform::tDeviceRecord second{};
    ASSERT_TRUE(nPlatform::enumerateDevice(set, 1, &second));
    // At index 1 the device is b, but the interface is a2 of the first device. Code that needs a
    // device's own interface can't rely on equal indexes.
    EXPECT_EQ(second.deviceInstance, b);
    EXPECT_EQ(std::memcmp(&second.setupClass, &kSetupClass, sizeof kSetupClass), 0);

    EXPECT_EQ(interfacePath(set, kModules, 0), "a1");
    EXPECT_EQ(interfacePath(set, kModules, 1), "a2"); // beside the second device, b
    EXPECT_EQ(interfacePath(set, kModules, 2), "b");
    nPlatform::tInterfaceRecord none{};
    EXPECT_FALSE(nPlatform::enumerateInterface(set, kModules, 3, &none));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kNoMoreItems);
    // The set holds only interfaces of its own class.
    EXPECT_FALSE(nPlatform::enumerateInterface(set, kOther, 0, &none));
    nPlatform::destroyDeviceSet(set);

    // The all-classes set: every present device, no interface.
    set = nPlatform::openAllClassesDeviceSet();
    // Four of the five: just the absent one is missing. The device with kOther now counts, since
    // no interface class limits this set.
    EXPECT_EQ(deviceCount(set), 4u);
    EXPECT_FALSE(nPlatform::enumerateInterface(set, kModules, 0, &none));
    nPlatform::destroyDeviceSet(set);
}

TEST_F(SimulatedDevices, aSetIsASnapshotOfTheTree) {
    nSimulation::addDevice(deviceWith({{kModules, "first"}}));
    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
    // Added while the set is open. The set must still hold one device, and its index 1 must be
    // past the end, for which interfacePath returns an empty text.
    nSimulation::addDevice(deviceWith({{kModules, "later"}}));
    EXPECT_EQ(deviceCount(set), 1u);
    EXPECT_EQ(interfacePath(set, kModules, 1), "");
    nPlatform::destroyDeviceSet(set);
}

// A short buffer gives ERROR_INSUFFICIENT_BUFFER and the size with all
// terminators; a buffer of that size gives the bytes and nothing more.
TEST_F(SimulatedDevices, propertiesReadInTwoCallsWithTheirTerminatorsCounted) {
    // property selects what is read, value is what the device is given, and bytes is what must
    // arrive, terminators included.
    struct tCase {
        const char* name;
        std::uint32_t property;
        nSimulation::tProperty value;
        std::string bytes;
    };
    // "Wine Adapter" has 12 characters and takes 13 bytes. The two hardware ids take 21 + 1 and 12
    // + 1 bytes, and one more NUL ends the list: 36. An empty list is that last NUL alone. Numbers
    // arrive as 4 bytes, lowest first: 0x00050003 becomes 03 00 05 00.
    const tCase cases[] = {
        {"description", nPlatform::kPropertyDeviceDescription, nSimulation::text("Wine Adapter"),
         std::string("Wine Adapter\0", 13)},
        {"hardware ids", nPlatform::kPropertyHardwareId,
         nSimulation::textList({"PCI\\VEN_ABCD&DEV_1234", "PCI\\VEN_ABCD"}),
         std::string("PCI\\VEN_ABCD&DEV_1234\0PCI\\VEN_ABCD\0\0", 36)},
        {"empty list", nPlatform::kPropertyHardwareId, nSimulation::textList({}),
         std::string("\0", 1)},
        {"no bytes", nPlatform::kPropertyHardwareId, nSimulation::rawBytes(""), std::string()},
        {"bus number", nPlatform::kPropertyBusNumber, nSimulation::number(0x1C),
         std::string("\x1C\0\0\0", 4)},
        {"address", nPlatform::kPropertyAddress, nSimulation::number(0x00050003),
         std::string("\x03\0\x05\0", 4)},
    };
    for (const tCase& c : cases) {
        // The tree is emptied for each case, so index 0 is this case's device and not the first
        // one's.
        nSimulation::reset();
        tSimulatedDevice scripted = deviceWith({{kModules, "path"}});
        // The same value goes into all four properties, so whichever one the case names will hold
        // it.
        scripted.description = scripted.hardwareIds = scripted.busNumber = scripted.address =
            c.value;
        nSimulation::addDevice(scripted);
        nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
        nPlatform::tDeviceRecord device{};
        ASSERT_TRUE(nPlatform::enumerateDevice(set, 0, &device));

        std::uint32_t required = 0;
        // Even the property without any bytes fails here, with a required size of 0: a call
        // without a buffer asks for the size and does not read.
        EXPECT_FALSE(nPlatform::readDeviceProperty(set, device, c.property, nullptr, 0, &required))
            << c.name;
        EXPECT_EQ(nSimulation::lastErrorOfThread(), kInsufficientBuffer) << c.name;
        ASSERT_EQ(required, c.bytes.size()) << c.name;

        // One byte more than required, marked '#', shows whether the read went past the size it
        // was given.
        std::string buffer(required + 1, '#');
        // For one byte, a buffer that is one short would be empty, as in the call above. For no
        // bytes, required - 1 would wrap around to the largest 32-bit number.
        if (required > 1) {
            EXPECT_FALSE(nPlatform::readDeviceProperty(set, device, c.property, &buffer[0],
                                                       required - 1, &required))
                << c.name;
            EXPECT_EQ(nSimulation::lastErrorOfThread(), kInsufficientBuffer) << c.name;
        }
        // The 4-byte properties are read without asking for the size.
        EXPECT_TRUE(
            nPlatform::readDeviceProperty(set, device, c.property, &buffer[0], required, nullptr))
            << c.name;
        // The '#' must still stand behind the bytes, after the short read as well as after the
        // full one.
        EXPECT_EQ(buffer, c.bytes + '#') << c.name;
        nPlatform::destroyDeviceSet(set);
    }
}

TEST_F(SimulatedDevices, failingPropertiesLeaveTheirErrorOrNone) {
    tSimulatedDevice scripted = deviceWith({{kModules, "path"}});
    // The scripted error has to reach lastErrorOfThread unchanged.
    scripted.hardwareIds = nSimulation::failing(1168);
    // Unlike a failing property, an unsupported one returns false without setting any error, so
    // the thread keeps the number it had.
    scripted.busNumber = nSimulation::unsupported();
    nSimulation::addDevice(scripted); // address: left unset
    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
    nPlatform::tDeviceRecord device{};
    ASSERT_TRUE(nPlatform::enumerateDevice(set, 0, &device));
    std::uint32_t value = 0;
    std::uint32_t required = 0;

    EXPECT_FALSE(nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyHardwareId, nullptr,
                                               0, &required));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 1168u);
    EXPECT_FALSE(nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyAddress, &value, 4,
                                               nullptr));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kInvalidData);
    // A number set beforehand that no call here produces. Finding 4660 afterwards proves that the
    // failed read left the error alone; without it an old kInvalidData from the address would be
    // found.
    nSimulation::setLastError(4660);
    EXPECT_FALSE(nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyBusNumber, &value,
                                               4, nullptr));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 4660u);
    nPlatform::destroyDeviceSet(set);
}

TEST_F(SimulatedDevices, interfaceDetailReadsInTwoCalls) {
    const std::string path =
        "\\\\?\\pci#ven_abcd&dev_1234#3&1&0#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
    nSimulation::addDevice(deviceWith({{kModules, path}}));
    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
    nPlatform::tInterfaceRecord record{};
    ASSERT_TRUE(nPlatform::enumerateInterface(set, kModules, 0, &record));
    EXPECT_EQ(std::memcmp(&record.interfaceClass, &kModules, sizeof kModules), 0);

    std::uint32_t required = 0;
    // As with properties, the call without a buffer fails and delivers the size.
    EXPECT_FALSE(nPlatform::readInterfaceDetail(set, record, nullptr, 0, &required));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kInsufficientBuffer);
    EXPECT_EQ(required, 4 + path.size() + 1); // size field, path, NUL

    void* detail = nPlatform::allocateHeap(required);
    // One byte short is refused outright; the path is not cut to fit.
    EXPECT_FALSE(nPlatform::readInterfaceDetail(set, record, detail, required - 1, nullptr));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kInsufficientBuffer);
    ASSERT_TRUE(nPlatform::readInterfaceDetail(set, record, detail, required, nullptr));
    EXPECT_EQ(nPlatform::interfaceDetailPath(detail, required), path);
    // Four bytes hold just the size field, so there is no path to point to and the result is null.
    EXPECT_EQ(nPlatform::interfaceDetailPath(detail, 4), nullptr); // no room for a path
    nPlatform::freeHeap(detail);
    nPlatform::destroyDeviceSet(set);
}

// Injected failures hit the chosen call only and leave their value for lastError().
TEST_F(SimulatedDevices, injectedFailuresHitTheirOccurrenceWithTheirErrorNumber) {
    nSimulation::addDevice(deviceWith({{kModules, "path"}}));
    // The arguments are the operation, which of its calls fails, counted from 1, and the error
    // number it leaves. Here the first open succeeds and the second returns null with error 8.
    nSimulation::injectFailure(tOperation::openInterfaceDeviceSet, 2, 8);
    nSimulation::injectFailure(tOperation::readDeviceProperty, 2, 1117);
    nSimulation::injectFailure(tOperation::allocateLocal, 1, 14);

    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(nPlatform::openInterfaceDeviceSet(kModules), nullptr);
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 8u);
    nPlatform::tDeviceRecord device{};
    ASSERT_TRUE(nPlatform::enumerateDevice(set, 0, &device));
    std::uint32_t required = 0;
    // Without a buffer the read returns false even when nothing is injected, so the error number
    // is what tells the injected failure from an ordinary one.
    const auto read = [&] {
        return nPlatform::readDeviceProperty(set, device, nPlatform::kPropertyDeviceDescription,
                                             nullptr, 0, &required);
    };
    for (int call = 1; call <= 3; ++call) {
        // Cleared before each read, so the number checked afterwards was left by this call and not
        // by the one before.
        nSimulation::setLastError(0);
        EXPECT_FALSE(read());
        EXPECT_EQ(nSimulation::lastErrorOfThread(), call == 2 ? 1117u : kInsufficientBuffer);
    }
    // The call that was made to fail is counted like the others.
    EXPECT_EQ(nSimulation::callCount(tOperation::readDeviceProperty), 3u);

    // The first allocation is the one chosen. It returns null with the injected error, and no
    // block is counted as live.
    EXPECT_EQ(nPlatform::allocateLocal(16), nullptr);
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 14u);
    EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
    nPlatform::destroyDeviceSet(set);
}

TEST_F(SimulatedDevices, blocksAreZeroFilledAndCounted) {
    auto* local = static_cast<unsigned char*>(nPlatform::allocateLocal(64));
    auto* heap = static_cast<unsigned char*>(nPlatform::allocateHeap(32));
    ASSERT_NE(local, nullptr);
    ASSERT_NE(heap, nullptr);
    // The whole range is compared, since a text comparison would stop at the first zero byte.
    EXPECT_EQ(std::string(local, local + 64), std::string(64, '\0'));
    EXPECT_EQ(std::string(heap, heap + 32), std::string(32, '\0'));
    // Local and heap blocks are counted apart, so a block given to the wrong free function can be
    // told.
    EXPECT_EQ(nSimulation::liveLocalBlockCount(), 1);
    EXPECT_EQ(nSimulation::liveHeapBlockCount(), 1);
    nPlatform::freeLocal(local);
    nPlatform::freeHeap(heap);
    nPlatform::freeLocal(nullptr); // as LocalFree: nothing to do
}

// Every release of what is not open or live is counted and releases nothing.
TEST_F(SimulatedDevices, releasingTwiceOrWronglyIsCaughtByTheCounters) {
    // Makes "m" a path that can be opened. No device is added to the tree for it.
    nSimulation::addModule("m");
    void* local = nPlatform::allocateLocal(8);
    void* heap = nPlatform::allocateHeap(8);
    nPlatform::tDeviceSet set = nPlatform::openAllClassesDeviceSet();
    nPlatform::tHandle file = nPlatform::openDeviceFile("m");
    ASSERT_NE(file, nPlatform::invalidHandle());
    EXPECT_EQ(nSimulation::openDeviceFileCount(), 1);

    // The wrong free function counts a fault and leaves the block alive, so the right one can
    // still free it below.
    nPlatform::freeHeap(local); // the wrong family: still live
    EXPECT_EQ(nSimulation::releaseFaultCount(), 1);
    EXPECT_EQ(nSimulation::liveLocalBlockCount(), 1);
    nPlatform::freeLocal(local);
    // From here on each second release adds a fault: this block, the heap block, the set and the
    // file. With the wrong family above and the invalid handle below that makes 6.
    nPlatform::freeLocal(local);
    nPlatform::freeHeap(heap);
    nPlatform::freeHeap(heap);
    nPlatform::destroyDeviceSet(set);
    nPlatform::destroyDeviceSet(set);
    nPlatform::closeHandle(file);
    nPlatform::closeHandle(file);
    nPlatform::closeHandle(nPlatform::invalidHandle());
    // The live and open counts below must be 0 and not negative: a release that is refused does
    // not count down.
    EXPECT_EQ(nSimulation::releaseFaultCount(), 6);
    EXPECT_EQ(nSimulation::liveLocalBlockCount(), 0);
    EXPECT_EQ(nSimulation::liveHeapBlockCount(), 0);
    EXPECT_EQ(nSimulation::openDeviceSetCount(), 0);
    EXPECT_EQ(nSimulation::openDeviceFileCount(), 0);
    nSimulation::reset(); // the faults were the point; TearDown checks a clean machine
}

TEST_F(SimulatedDevices, modulesAnswerAtOnceLaterOrWithAnError) {
    nSimulation::setAnswer("m1", 0x226000, nSimulation::answerAtOnce("identity"));
    // The second argument is the byte count the driver reports, whatever it delivered. Here it
    // claims 510 for 4 bytes, so readers of an answer have to expect a count larger than their
    // buffer.
    nSimulation::setAnswer("m1", 0x226004, nSimulation::answerAtOnce("name", 510));
    nSimulation::setAnswer("m2", 0x226004, nSimulation::answerFailing(1117));
    nSimulation::setAnswer("m2", 0x226008, nSimulation::answerLater("device"));
    nSimulation::setAnswer("m2", 0x22600C, nSimulation::answerLaterFailing(31));

    nPlatform::tHandle m1 = nPlatform::openDeviceFile("m1");
    EXPECT_EQ(nPlatform::openDeviceFile("missing"), nPlatform::invalidHandle());
    // 2 is ERROR_FILE_NOT_FOUND: a path that was given no answer and not added as a module does
    // not exist.
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 2u);
    nPlatform::tHandle m2 = nPlatform::openDeviceFile("m2");
    // The failed open is on the list too, in its place.
    EXPECT_EQ(nSimulation::openedPaths(), (std::vector<std::string>{"m1", "missing", "m2"}));

    struct tCase {
        nPlatform::tHandle file;
        std::uint32_t code;
        bool atOnce;
        std::uint32_t error;
        std::uint32_t count;
        std::string output;
    };
    // "identity" has 8 bytes and the output 5, so "ident" arrives with the count 5. "name" fills
    // four places and leaves the fifth '#', though 510 is reported. A failed request leaves the
    // output untouched and the count 0.
    const tCase cases[] = {
        {m1, 0x226000, true, 0, 5, "ident"}, // cut to the output buffer
        {m1, 0x226004, true, 0, 510, "name#"},
        {m1, 0x226008, false, 1, 0, "#####"}, // no answer: ERROR_INVALID_FUNCTION
        {m2, 0x226004, false, 1117, 0, "#####"},
    };
    for (const tCase& c : cases) {
        std::string output(5, '#');
        std::uint32_t count = 0;
        nPlatform::tOverlapped overlapped{};
        EXPECT_EQ(nPlatform::deviceIoControl(c.file, c.code, nullptr, 0, &output[0], 5, &count,
                                             &overlapped),
                  c.atOnce)
            << std::hex << c.code;
        // The error is looked at just after a failure, since a success need not change it.
        if (!c.atOnce) {
            EXPECT_EQ(nSimulation::lastErrorOfThread(), c.error) << std::hex << c.code;
        }
        EXPECT_EQ(count, c.count) << std::hex << c.code;
        EXPECT_EQ(output, c.output) << std::hex << c.code;
    }

    // Pending: nothing arrives before the wait, which delivers the answer.
    std::string output(8, '#');
    std::uint32_t count = 0;
    nPlatform::tOverlapped overlapped{};
    // False with kIoPending means the request was started, not that it failed. The output, the
    // count and the overlapped record must stay in place until the wait is over.
    EXPECT_FALSE(
        nPlatform::deviceIoControl(m2, 0x226008, nullptr, 0, &output[0], 8, &count, &overlapped));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kIoPending);
    EXPECT_EQ(output, "########");
    EXPECT_EQ(nSimulation::outstandingRequestCount(), 1);
    // Delivers 6 bytes into the buffer given at the start; the last two places keep their '#'.
    EXPECT_TRUE(nPlatform::waitForRequest(m2, &overlapped, &count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(output, "device##");
    EXPECT_EQ(nSimulation::outstandingRequestCount(), 0);

    nPlatform::tOverlapped failingWait{};
    EXPECT_FALSE(
        nPlatform::deviceIoControl(m2, 0x22600C, nullptr, 0, &output[0], 8, &count, &failingWait));
    // The request is accepted first, and the driver's error comes out at the wait. Code that
    // checks just the start would miss it.
    EXPECT_FALSE(nPlatform::waitForRequest(m2, &failingWait, &count));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 31u);

    const std::vector<nSimulation::tRequest> sent = nSimulation::sentRequests();
    // Four requests from the table and two pending ones. Failed requests are recorded as well, so
    // index 3 is the last row of the table. The assertion stops the test before a shorter list is
    // indexed.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[3].path, "m2");
    EXPECT_EQ(sent[3].code, 0x226004u);
    EXPECT_EQ(sent[3].outputSize, 5u);
    nPlatform::closeHandle(m1);
    nPlatform::closeHandle(m2);
}

// A late driver's wait lasts at least its delay, then delivers the answer.
TEST_F(SimulatedDevices, aLateAnswerArrivesAfterItsDelay) {
    nSimulation::setAnswer("m", 0x226000, nSimulation::answerLaterAfter("slow", 30));
    nPlatform::tHandle file = nPlatform::openDeviceFile("m");
    char output[4] = {};
    std::uint32_t count = 0;
    nPlatform::tOverlapped overlapped{};
    EXPECT_FALSE(
        nPlatform::deviceIoControl(file, 0x226000, nullptr, 0, output, 4, &count, &overlapped));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), kIoPending);
    // The clock starts after the request was sent, yet the full 30 ms must pass: the delay is
    // taken by the wait itself.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(nPlatform::waitForRequest(file, &overlapped, &count));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
    // The four letters fill the buffer and leave no NUL, so the text is built from the count.
    EXPECT_EQ(std::string(output, count), "slow");
    nPlatform::closeHandle(file);
}

// A request must start on a zeroed OVERLAPPED record, and one that is never
// waited for stays outstanding even after its file is closed.
TEST_F(SimulatedDevices, requestsNeedAZeroedRecordAndAWait) {
    nSimulation::setAnswer("m", 0x226000, nSimulation::answerLater("late"));
    nPlatform::tHandle file = nPlatform::openDeviceFile("m");
    char output[4] = {};
    std::uint32_t count = 0;
    nPlatform::tOverlapped used{};
    // A single byte that is not zero is enough for a refusal with 87, ERROR_INVALID_PARAMETER. The
    // request is not started and so does not count as outstanding.
    used.bytes[3] = 1;
    EXPECT_FALSE(nPlatform::deviceIoControl(file, 0x226000, nullptr, 0, output, 4, &count, &used));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 87u);
    EXPECT_EQ(nSimulation::outstandingRequestCount(), 0);

    nPlatform::tOverlapped overlapped{};
    EXPECT_FALSE(
        nPlatform::deviceIoControl(file, 0x226000, nullptr, 0, output, 4, &count, &overlapped));
    // Closing the file does not end its request, so the counter gives away code that closes
    // without waiting.
    nPlatform::closeHandle(file);
    EXPECT_EQ(nSimulation::outstandingRequestCount(), 1);
    // The wait now fails with 6, ERROR_INVALID_HANDLE, and can no longer finish the request.
    EXPECT_FALSE(nPlatform::waitForRequest(file, &overlapped, &count));
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 6u);
    // Clears the request left outstanding, which TearDown would otherwise report.
    nSimulation::reset();
}

TEST_F(SimulatedDevices, resetForgetsTheTreeAndTheModules) {
    nSimulation::addDevice(deviceWith({{kModules, "m"}}));
    nSimulation::addModule("m");
    // Both have to go: the device in the tree and the module behind the path. They are separate
    // records, so each is looked for below.
    nSimulation::reset();
    nPlatform::tDeviceSet set = nPlatform::openAllClassesDeviceSet();
    EXPECT_EQ(deviceCount(set), 0u);
    nPlatform::destroyDeviceSet(set);
    EXPECT_EQ(nPlatform::openDeviceFile("m"), nPlatform::invalidHandle());
    EXPECT_EQ(nSimulation::lastErrorOfThread(), 2u);
}

// Allocations made to fail on one thread: its blocks after the spared ones
// fail as the system's do, every other call of the machine works, and other
// threads allocate as before.
TEST_F(SimulatedDevices, failingAllocationsHitOnlyTheBlocksOfTheirThread) {
    nSimulation::addDevice(deviceWith({{kModules, "m"}}));
    // The counter may already hold failures from before, so the test compares the difference.
    const long failedBefore = nAllocation::failedCount();
    {
        // Spares one allocation and lets the later ones of this thread fail until the object goes
        // out of scope.
        nAllocation::tFailAllocations failing(1);
        void* spared = nPlatform::allocateHeap(4);
        EXPECT_NE(spared, nullptr);
        nSimulation::setLastError(0);
        EXPECT_EQ(nPlatform::allocateLocal(4), nullptr);
        // 8 is ERROR_NOT_ENOUGH_MEMORY. The error was set to 0 first, so the number is from this
        // call.
        EXPECT_EQ(nSimulation::lastErrorOfThread(), 8u);
        EXPECT_EQ(nPlatform::allocateHeap(4), nullptr);
        // Opening a set must go on working here, so that a test can reach the allocations it means
        // to fail.
        nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
        EXPECT_NE(set, nullptr);
        nPlatform::destroyDeviceSet(set);
        void* other = nullptr;
        // The thread is joined within the same statement, so other is written before it is read.
        std::thread([&other] { other = nPlatform::allocateHeap(4); }).join();
        EXPECT_NE(other, nullptr);
        nPlatform::freeHeap(other);
        nPlatform::freeHeap(spared);
    }
    // One local and one heap allocation failed. The spared block and the other thread's block add
    // nothing.
    EXPECT_EQ(nAllocation::failedCount(), failedBefore + 2);
    void* after = nPlatform::allocateLocal(4);
    EXPECT_NE(after, nullptr);
    nPlatform::freeLocal(after);
}

// Several threads through the machine at once (run under TSan).
TEST_F(SimulatedDevices, threadsShareTheMachine) {
    // The paths "m0" to "m3" are two characters long, as is the output buffer below. Each module
    // answers with its own path, so an answer that reached the wrong thread would show.
    for (int module = 0; module < 4; ++module) {
        const std::string path = "m" + std::to_string(module);
        nSimulation::addDevice(deviceWith({{kModules, path}}));
        nSimulation::setAnswer(path, 0x226000, nSimulation::answerLater(path));
    }
    std::atomic<int> answered{0};
    // Each thread works on its own module but takes the full way through the shared machine in
    // each round: set, path, file, request and wait.
    const auto work = [&](std::uint32_t index) {
        for (int round = 0; round < 50; ++round) {
            nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kModules);
            const std::string path = interfacePath(set, kModules, index);
            nPlatform::destroyDeviceSet(set);
            nPlatform::tHandle file = nPlatform::openDeviceFile(path.c_str());
            char output[2] = {};
            std::uint32_t count = 0;
            nPlatform::tOverlapped overlapped{};
            // A round counts just when the request is pending, the wait succeeds and the answer is
            // the module's own path. The error read in between has to be this thread's own, or
            // another thread's call could spoil the check.
            if (!nPlatform::deviceIoControl(file, 0x226000, nullptr, 0, output, 2, &count,
                                            &overlapped) &&
                nPlatform::lastError() == kIoPending &&
                nPlatform::waitForRequest(file, &overlapped, &count) &&
                std::string(output, count) == path) {
                ++answered;
            }
            nPlatform::closeHandle(file);
        }
    };
    std::vector<std::thread> threads;
    for (std::uint32_t index = 0; index < 4; ++index) {
        threads.emplace_back(work, index);
    }
    // The threads use answered and work by reference, so they must have ended before the totals
    // are read and the test returns.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 4 threads of 50 rounds. A lost answer lowers the first number, a lost entry in the shared
    // list of opened paths the second.
    EXPECT_EQ(answered.load(), 200);
    EXPECT_EQ(nSimulation::openedPaths().size(), 200u);
}
