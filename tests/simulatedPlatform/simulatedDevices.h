// SPDX-License-Identifier: MIT
// The simulated machine's devices: a scriptable device tree, the module
// drivers behind its device paths, and the memory blocks the library
// allocates for what it reads from them.
//
// The device-installation operations behave as SetupAPI does:
// - openInterfaceDeviceSet(class) holds, in tree order, the present devices
//   that have an interface of the class (an enabled one or not, as under
//   Wine), and of their interfaces the enabled ones of that class;
//   openAllClassesDeviceSet() holds every present device and no interface.
//   A set is a snapshot: later changes to the tree do not reach it.
// - enumerateInterface(set, class, index) gives the index-th interface of the
//   class across the whole set, not tied to a device: devices and interfaces
//   pair up by index only.
// - readDeviceProperty fails with ERROR_INSUFFICIENT_BUFFER (122) and stores
//   the size needed (terminators included) when the buffer is too small or
//   absent; a buffer of the size needed takes the value, even of no bytes.
// - readDeviceInstanceId fails with ERROR_INVALID_PARAMETER (87), storing no
//   size, when it is given a size but no buffer, as Wine's does.
// - readInterfaceDetail with no buffer is the size query: it fails with 122
//   and gives the size of a detail record (a 4-byte size field, then the path
//   and its NUL); with a buffer that large it fills the record.
// Every fallible operation can be made to fail through injectFailure (the
// value is the error number left for lastError(), or kKeepLastError).
// A detail record's path may lack its NUL (tSimulatedInterface::terminated).
#ifndef QVDORVAXU_TESTS_SIMULATEDDEVICES_H
#define QVDORVAXU_TESTS_SIMULATEDDEVICES_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace nSimulation {

// One registry property of a device: the bytes a read gives, or how the read
// fails. A property left unset fails with ERROR_INVALID_DATA (13).
struct tProperty {
    enum class tKind { value, failing, unsupported, vanished, growing, growingTo };
    tKind kind = tKind::failing;
    std::string bytes;        // kind value, growingTo
    std::uint32_t error = 13; // kind failing
    bool sizeGiven = false;   // kind value: reportedSize stands for the bytes' size
    std::uint32_t reportedSize = 0;
};

// A text (REG_SZ): its bytes and a NUL.
tProperty text(const std::string& value);
// A list of texts (REG_MULTI_SZ): each with its NUL, then a final NUL.
tProperty textList(std::initializer_list<std::string> values);
// A 4-byte number (REG_DWORD), little-endian.
tProperty number(std::uint32_t value);
// Exactly these bytes, e.g. a text without its terminator.
tProperty rawBytes(const std::string& bytes);
// A size that is not the value's: a read reports reportedSize, needs a
// buffer that large, and writes as many of the bytes as the buffer holds.
tProperty misreported(const std::string& bytes, std::uint32_t reportedSize);
// The read fails with this error number.
tProperty failing(std::uint32_t error);
// The read fails and leaves lastError() as it was, as Wine's SetupAPI does
// for the bus number and the address.
tProperty unsupported();
// Every read fails with ERROR_INSUFFICIENT_BUFFER and a required size of 0,
// whatever the buffer, as Wine answers for a device removed since it was
// enumerated.
tProperty vanished();
// Every read fails with ERROR_INSUFFICIENT_BUFFER and a required size one
// byte larger than the buffer it was given: a value that grows faster than
// it can be read.
tProperty growing();
// A read into a buffer smaller than the bytes fails as growing() does; a
// buffer as large takes the bytes: a value that grows at every read until
// it has them all: a reader that starts with no buffer takes n bytes at its
// (n + 1)-th read.
tProperty growingTo(const std::string& bytes);

struct tSimulatedInterface {
    nPlatform::tGuid interfaceClass{};
    std::string path;
    bool enabled = true;
    bool terminated = true; // false: the detail record ends with the path's last character
};

struct tSimulatedDevice {
    nPlatform::tGuid setupClass{};
    tProperty description; // SPDRP_DEVICEDESC
    tProperty hardwareIds; // SPDRP_HARDWAREID
    tProperty busNumber;   // SPDRP_BUSNUMBER
    tProperty address;     // SPDRP_ADDRESS
    std::vector<tSimulatedInterface> interfaces;
    bool present = true;
    // The device instance ID; empty gives ROOT\SIMULATED\NNNN (the index).
    std::string instanceId;
    // What the UTF-16 reads (readInterfaceDeviceText) give of the description
    // and the hardware IDs when it is not the property's bytes widened: a
    // value's bytes are then UTF-16LE as they stand, an odd count included.
    std::optional<tProperty> wideDescription;
    std::optional<tProperty> wideHardwareIds;
};

// Adds the device at the end of the tree; returns its index (from 0), which
// is also its device instance number.
unsigned addDevice(const tSimulatedDevice& device);
// Takes the device at index out of the sets opened from now on, or puts it
// back.
void setPresent(unsigned index, bool present);

// How a module's driver answers a control request.
struct tAnswer {
    enum class tKind { atOnce, pending, failing };
    tKind kind = tKind::failing;
    std::string output;      // written to the output buffer, cut to its size (failing: too)
    bool countGiven = false; // byteCount reported instead of the bytes written
    std::uint32_t byteCount = 0;
    std::uint32_t error = 1;             // the request fails (failing) or its wait does (pending)
    std::uint32_t delayMilliseconds = 0; // pending: how long the wait takes to complete
    unsigned gate = 0;                   // pending: held at this gate (0: none)
    bool leavesNoError = false;          // a failure leaves lastError() as it was
};

// Completed at once: the bytes are written and their count reported.
tAnswer answerAtOnce(const std::string& output);
// Completed at once, reporting the given count whatever was written.
tAnswer answerAtOnce(const std::string& output, std::uint32_t byteCount);
// Pending (ERROR_IO_PENDING); the wait writes the bytes and reports them.
tAnswer answerLater(const std::string& output);
// Pending; the wait takes at least this long, then writes the bytes. The
// waiting thread sleeps without holding the machine, so other threads' calls
// go on meanwhile.
tAnswer answerLaterAfter(const std::string& output, std::uint32_t milliseconds);
// Pending; the wait then fails with the error number.
tAnswer answerLaterFailing(std::uint32_t error);
// Pending; the wait is held at the gate (a number above 0) until the test
// opens it, then writes the bytes. The waiting thread holds nothing of the
// machine meanwhile.
tAnswer answerAtGate(const std::string& output, unsigned gate);

// Lets the requests held at the gate, and all later ones, complete. A reset
// closes every gate again (and lets go of what was held at one).
void openGate(unsigned gate);
// Waits until `count` requests are held at the gate; false if they are not
// within ten seconds.
bool awaitHeldRequests(unsigned gate, unsigned count);
// Fails at once with the error number.
tAnswer answerFailing(std::uint32_t error);
// Writes the bytes, then fails with the error number: a warning such as
// STATUS_BUFFER_OVERFLOW, whose data the system copies out (ERROR_MORE_DATA).
tAnswer answerFailing(std::uint32_t error, const std::string& output);
// Fails at once, or pends and then fails in the wait, leaving lastError() as
// it was.
tAnswer answerFailingWithoutError();
tAnswer answerLaterFailingWithoutError();

// Installs a module driver behind the device path: openDeviceFile opens the
// path (exactly as given). A code it has no answer for fails with
// ERROR_INVALID_FUNCTION (1). Opening a path without a driver fails with
// ERROR_FILE_NOT_FOUND (2).
void addModule(const std::string& path);
// The answer to every request with the code sent to the module behind the
// path; installs the module if needed.
void setAnswer(const std::string& path, std::uint32_t code, const tAnswer& answer);

// ---- What the library did

// Device sets opened and not destroyed.
int openDeviceSetCount();
// Device files opened and not closed.
int openDeviceFileCount();
// Pending requests not yet waited for (their file may be closed since).
int outstandingRequestCount();
// Local, heap and private blocks allocated and not freed.
int liveLocalBlockCount();
int liveHeapBlockCount();
int livePrivateBlockCount();
// The bytes the live private blocks were asked for.
std::size_t livePrivateBytes();

// From now on the calling thread's allocations of every family after the
// first `spared` fail with ERROR_NOT_ENOUGH_MEMORY (8); a negative number
// ends that. Other threads allocate as before.
void failAllocationsAfter(long spared);
// Allocations failed so, on every thread, since the program started.
long failedAllocationCount();
// Releases of what is not open or live: a block freed twice, or through the
// other family, a set destroyed twice, a file closed twice, unknown handles.
// Nothing is released by such a call.
int releaseFaultCount();

// Every path openDeviceFile was asked for, in order, whether it opened or not.
std::vector<std::string> openedPaths();

struct tRequest {
    std::string path;
    std::uint32_t code;
    std::uint32_t inputSize;
    std::uint32_t outputSize;
};
// Every control request that reached a module's driver, in order.
std::vector<tRequest> sentRequests();

} // namespace nSimulation

#endif
