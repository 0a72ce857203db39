// The simulated device tree, module drivers and memory blocks: the device
// installation, device file and memory operations of the platform boundary.
#include "tests/simulatedPlatform/simulatedDevices.h"

#include "tests/simulatedPlatform/rawAllocator.h"
#include "tests/simulatedPlatform/simulatedMachine.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace nSimulation {
namespace {

// Windows error numbers the machine reports.
constexpr std::uint32_t kErrorInvalidFunction = 1;
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorInvalidData = 13;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorNoMoreItems = 259;
constexpr std::uint32_t kErrorIoPending = 997;
constexpr std::uint32_t kErrorInvalidUserBuffer = 1784;

// Larger blocks are refused.
constexpr std::size_t kLargestBlock = std::size_t{1} << 28;

// An interface record's flags: SPINT_ACTIVE.
constexpr std::uint32_t kInterfaceActive = 1;

// The detail record: a 4-byte size field (set as an x86 caller sets it),
// then the path.
constexpr std::size_t kDetailPathOffset = 4;
constexpr std::uint32_t kDetailSizeField = 5;

// These aliases serve the containers that fill up while library calls are running. The scripted
// tree and modules use the standard allocator instead.
template <class T>
using tRawVector = std::vector<T, tRawAllocator<T>>;
template <class K, class V>
using tRawMap = std::map<K, V, std::less<K>, tRawAllocator<std::pair<const K, V>>>;
template <class T>
using tRawSet = std::set<T, std::less<T>, tRawAllocator<T>>;

// Answers are keyed by control code. Map nodes don't move, so the pointers that tFile and tPending
// keep into modules and answers survive later insertions and end only with resetDevices().
struct tModule {
    std::map<std::uint32_t, tAnswer> answers;
};

// Indices are used instead of pointers because addDevice() may reallocate the tree vector while a
// set is open.
struct tInterfaceEntry {
    unsigned device; // index in the tree
    unsigned offer;  // index among the device's interfaces
};

// A snapshot of membership taken by openSet(): a device added later is not in it. The details are
// still read from the tree at each call, so the tree must not shrink while a set is open;
// resetDevices() clears both under one lock.
struct tSet {
    tRawVector<unsigned> devices; // indices in the tree
    tRawVector<tInterfaceEntry> interfaces;
};

struct tFile {
    const tModule* module;
    tRawText path;
};

// A request is identified by the file number together with the overlapped address. The output
// pointer is the caller's own buffer, written only when waitForRequest() completes the request, so
// it must stay valid until then.
struct tPending {
    unsigned file;
    const nPlatform::tOverlapped* overlapped;
    void* output;
    std::uint32_t outputSize;
    const tAnswer* answer;
};

// Keeps the sizes exactly as the caller passed them; the input bytes themselves are not recorded.
struct tRawRequest {
    tRawText path;
    std::uint32_t code;
    std::uint32_t inputSize;
    std::uint32_t outputSize;
};

// One lock guards every other member. It is not recursive, so code that holds it must not call a
// function that takes it, such as allocateBlock(), completionDelay() or the counting functions.
struct tDevices {
    std::mutex lock;
    // Scripted by the tests (outside the calls of the library).
    std::vector<tSimulatedDevice> tree;
    std::map<std::string, tModule, std::less<>> modules;
    // Made while serving the library's calls.
    unsigned lastId = 0; // sets and files share the numbering; never reused
    tRawMap<unsigned, tSet> sets;
    tRawMap<unsigned, tFile> files;
    tRawVector<tPending> pending;
    tRawSet<void*> localBlocks;
    tRawSet<void*> heapBlocks;
    // Counts releases that matched nothing: a block not in its family's set, a device set that
    // isn't open, or a file handle that is invalid or already closed.
    int releaseFaults = 0;
    tRawVector<tRawText> openedPaths;
    tRawVector<tRawRequest> requests;
};

// The function-local static is built once, on first use, even when several threads arrive
// together.
tDevices& devices() {
    static tDevices instance;
    return instance;
}

// Sets and files are odd numbers, so no handle of theirs is ever a mutex's
// (an aligned pointer) and none is null or all ones.
void* handleOf(unsigned id) {
    // Shifting makes room for the tag bit: id 1 becomes handle 3, and id 3 becomes handle 7.
    return reinterpret_cast<void*>((static_cast<std::uintptr_t>(id) << 1) | 1u);
}

// Reverses handleOf(): 7 gives id 3. Null and other even values fail, as does the all-ones value,
// which is odd and needs its own test. Success says only that the value has the right form; the
// caller must still look the id up. On failure id is left unchanged.
bool idOf(const void* handle, unsigned& id) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if ((value & 1u) == 0 || value == ~static_cast<std::uintptr_t>(0)) {
        return false;
    }
    id = static_cast<unsigned>(value >> 1);
    return true;
}

// Compares raw bytes, which requires that tGuid has no padding.
bool sameGuid(const nPlatform::tGuid& first, const nPlatform::tGuid& second) {
    return std::memcmp(&first, &second, sizeof first) == 0;
}

// The set behind a handle, or null. Call with the lock held.
const tSet* findSet(tDevices& d, nPlatform::tDeviceSet handle) {
    unsigned id = 0;
    if (!idOf(handle, id)) {
        return nullptr;
    }
    // The returned pointer refers to the map's own node and dies when the set is erased, which is
    // why the lock must stay held while it is used.
    const auto found = d.sets.find(id);
    return found == d.sets.end() ? nullptr : &found->second;
}

// The open file behind a handle, or null, with its number. Call with the lock held.
const tFile* findFile(tDevices& d, nPlatform::tHandle handle, unsigned& id) {
    // The number is written even when no such file is open, so callers must test the returned
    // pointer and not the id. An id left at 0 matches no file, because numbering starts at 1.
    if (!idOf(handle, id)) {
        return nullptr;
    }
    const auto found = d.files.find(id);
    return found == d.files.end() ? nullptr : &found->second;
}

// How long the driver takes to complete the pending request, or 0.
std::uint32_t completionDelay(nPlatform::tHandle device, const nPlatform::tOverlapped* overlapped) {
    // Takes the lock itself and releases it on return, so waitForRequest() can sleep without
    // blocking other calls. A closed file or an unknown request also gives 0; waitForRequest()
    // reports those errors afterwards.
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    unsigned id = 0;
    if (findFile(d, device, id) == nullptr) {
        return 0;
    }
    for (const tPending& pending : d.pending) {
        if (pending.file == id && pending.overlapped == overlapped) {
            return pending.answer->delayMilliseconds;
        }
    }
    return 0;
}

// Null means the simulation has no such property, which readDeviceProperty() reports as invalid
// data. That differs from a property scripted as unsupported.
const tProperty* propertyOf(const tSimulatedDevice& device, std::uint32_t property) {
    switch (property) {
    case nPlatform::kPropertyDeviceDescription:
        return &device.description;
    case nPlatform::kPropertyHardwareId:
        return &device.hardwareIds;
    case nPlatform::kPropertyBusNumber:
        return &device.busNumber;
    case nPlatform::kPropertyAddress:
        return &device.address;
    default:
        return nullptr;
    }
}

bool isZeroFilled(const nPlatform::tOverlapped& overlapped) {
    return std::all_of(std::begin(overlapped.bytes), std::end(overlapped.bytes),
                       [](unsigned char byte) { return byte == 0; });
}

// Writes what fits of the output; returns how many bytes that was.
std::uint32_t writeOutput(const std::string& output, void* buffer, std::uint32_t bufferSize) {
    // Output longer than the buffer is cut without an error: 10 bytes into a 4-byte buffer writes
    // 4 and returns 4. A null buffer takes nothing, whatever size was given.
    const std::uint32_t written =
        buffer == nullptr ? 0 : std::min(static_cast<std::uint32_t>(output.size()), bufferSize);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (written != 0) {
        std::memcpy(buffer, output.data(), written);
    }
    return written;
}

// Ends a call: leaves the error number for lastError() when there is one.
template <class T>
T failWith(std::uint32_t error, T result) {
    setLastError(error);
    return result;
}

// The member pointer selects the family whose set will own the block, so one body serves both
// local and heap memory. An injected failure is taken before anything is allocated. Blocks come
// back zero-filled, and a request for 0 bytes still yields a real one-byte block, so null always
// means failure.
void* allocateBlock(tOperation operation, tRawSet<void*> tDevices::*blocks, std::size_t size) {
    std::uint32_t injectedError = 0;
    if (nMachine::takeInjection(operation, injectedError)) {
        return failWith<void*>(injectedError, nullptr);
    }
    // Exactly the size asked for, so that the sanitizers see any overrun;
    // a size no test needs fails as the system would, without asking.
    void* block = size > kLargestBlock ? nullptr : std::calloc(size == 0 ? 1 : size, 1);
    if (block == nullptr) {
        return failWith<void*>(kErrorNotEnoughMemory, nullptr);
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    (d.*blocks).insert(block);
    return block;
}

// Null is accepted and not counted as a fault.
void freeBlock(tRawSet<void*> tDevices::*blocks, void* block) {
    if (block == nullptr) {
        return;
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // Erasing from the set first decides ownership: a pointer the set doesn't hold never reaches
    // std::free(), so a double or mismatched free becomes a count the tests can read instead of
    // heap corruption.
    if ((d.*blocks).erase(block) == 0) {
        ++d.releaseFaults; // freed before, or a block of the other family
        return;
    }
    std::free(block);
}

// A null interfaceClass asks for all classes: every present device becomes a member, but no
// interface entries are collected. With a class, a device is a member if it offers that class at
// all, while only enabled offers become entries. For example, if device 0 offers the class
// enabled, device 1 is absent and device 2 offers it disabled, the set has devices {0, 2} and the
// single interface {0, 0}.
nPlatform::tDeviceSet openSet(tOperation operation, const nPlatform::tGuid* interfaceClass) {
    std::uint32_t injectedError = 0;
    if (nMachine::takeInjection(operation, injectedError)) {
        return failWith<nPlatform::tDeviceSet>(injectedError, nullptr);
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    tSet set;
    for (unsigned device = 0; device < d.tree.size(); ++device) {
        const tSimulatedDevice& scripted = d.tree[device];
        if (!scripted.present) {
            continue;
        }
        bool member = interfaceClass == nullptr;
        for (unsigned offer = 0; offer < scripted.interfaces.size(); ++offer) {
            const tSimulatedInterface& offered = scripted.interfaces[offer];
            if (interfaceClass != nullptr && sameGuid(offered.interfaceClass, *interfaceClass)) {
                // Membership is set before the enabled test, so a disabled interface still brings
                // its device into the set.
                member = true;
                if (offered.enabled) {
                    set.interfaces.push_back({device, offer});
                }
            }
        }
        if (member) {
            set.devices.push_back(device);
        }
    }
    // Incrementing first makes 1 the first id. Id 0 is never issued, and findFile()'s callers rely
    // on that for their initial value.
    const unsigned id = ++d.lastId;
    d.sets.emplace(id, std::move(set));
    return handleOf(id);
}

} // namespace

// The terminator is part of the value and of its reported size: "ab" becomes 3 bytes.
tProperty text(const std::string& value) {
    return rawBytes(value + '\0');
}

// Each string gets its terminator and one more ends the list: {"a", "bc"} becomes 6 bytes. An
// empty list is a single zero byte.
tProperty textList(std::initializer_list<std::string> values) {
    std::string bytes;
    for (const std::string& value : values) {
        bytes += value;
        bytes += '\0';
    }
    bytes += '\0';
    return rawBytes(bytes);
}

// Emits the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
tProperty number(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFFu);
    }
    return rawBytes(bytes);
}

// The bytes are stored as given, with no terminator added, so a test can script malformed or empty
// values.
tProperty rawBytes(const std::string& bytes) {
    tProperty property;
    property.kind = tProperty::tKind::value;
    property.bytes = bytes;
    return property;
}

// readDeviceProperty() fails with this error and leaves the required size unwritten.
tProperty failing(std::uint32_t error) {
    tProperty property;
    property.kind = tProperty::tKind::failing;
    property.error = error;
    return property;
}

// Makes readDeviceProperty() return false without touching the last error, so the caller sees
// whatever number an earlier call left.
tProperty unsupported() {
    tProperty property;
    property.kind = tProperty::tKind::unsupported;
    return property;
}

// The returned index is also the deviceInstance that enumerateDevice() reports, so a test can
// match records to the devices it scripted.
unsigned addDevice(const tSimulatedDevice& device) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    d.tree.push_back(device);
    return static_cast<unsigned>(d.tree.size() - 1);
}

tAnswer answerAtOnce(const std::string& output) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::atOnce;
    answer.output = output;
    return answer;
}

// The given count is reported in place of the number of bytes written, so a driver can be scripted
// to claim 8 bytes after delivering 4.
tAnswer answerAtOnce(const std::string& output, std::uint32_t byteCount) {
    tAnswer answer = answerAtOnce(output);
    answer.countGiven = true;
    answer.byteCount = byteCount;
    return answer;
}

// Error 0 marks success: waitForRequest() treats any other value as the driver's failure.
// deviceIoControl() reports the request as pending either way.
tAnswer answerLater(const std::string& output) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::pending;
    answer.output = output;
    answer.error = 0;
    return answer;
}

// The delay is slept in waitForRequest(), counted from that call and not from when the request was
// sent.
tAnswer answerLaterAfter(const std::string& output, std::uint32_t milliseconds) {
    tAnswer answer = answerLater(output);
    answer.delayMilliseconds = milliseconds;
    return answer;
}

// The request is accepted as pending first, and the error appears only when it is waited for.
// Compare answerFailing(), where deviceIoControl() fails immediately and nothing becomes
// outstanding.
tAnswer answerLaterFailing(std::uint32_t error) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::pending;
    answer.error = error;
    return answer;
}

tAnswer answerFailing(std::uint32_t error) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::failing;
    answer.error = error;
    return answer;
}

void addModule(const std::string& path) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // Indexing creates the module if it is missing; adding a known path again keeps its answers.
    // Until setAnswer() is called, the file opens but its requests fail with
    // kErrorInvalidFunction.
    d.modules[path];
}

void setAnswer(const std::string& path, std::uint32_t code, const tAnswer& answer) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // Creates the module if needed, so addModule() need not come first. An existing answer is
    // overwritten in place, and since a pending request points at that same object, it would
    // complete with the new answer.
    d.modules[path].answers[code] = answer;
}

int openDeviceSetCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().sets.size());
}

int openDeviceFileCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().files.size());
}

// Counts requests accepted as pending that no waitForRequest() has completed. Closing the file
// doesn't lower it, so an abandoned request stays visible.
int outstandingRequestCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().pending.size());
}

int liveLocalBlockCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().localBlocks.size());
}

int liveHeapBlockCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return static_cast<int>(devices().heapBlocks.size());
}

int releaseFaultCount() {
    std::lock_guard<std::mutex> hold(devices().lock);
    return devices().releaseFaults;
}

// Lists attempts in call order, including opens that failed because the module is unknown or a
// failure was injected; a null path leaves no entry. The result is a copy, so it can be read after
// the lock is released.
std::vector<std::string> openedPaths() {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    std::vector<std::string> paths;
    for (const tRawText& path : d.openedPaths) {
        paths.emplace_back(path.begin(), path.end());
    }
    return paths;
}

// Holds requests that reached an open file with a zero-filled overlapped, including those whose
// code has no answer. Calls ended by an injected failure, a bad handle or a bad overlapped are
// absent.
std::vector<tRequest> sentRequests() {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    std::vector<tRequest> requests;
    for (const tRawRequest& request : d.requests) {
        requests.push_back({std::string(request.path.begin(), request.path.end()), request.code,
                            request.inputSize, request.outputSize});
    }
    return requests;
}

namespace nMachine {

// Sets, files and pending requests hold indices or pointers into the tree and modules, so all must
// be cleared under the same lock. lastId keeps counting, so a handle from before the reset can't
// match a set or file opened after it.
void resetDevices() {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    d.tree.clear();
    d.modules.clear();
    d.sets.clear();
    d.files.clear();
    d.pending.clear();
    // The sets own these blocks, so they are freed before the sets forget them. Pointers still
    // held from before the reset are dangling afterwards.
    for (void* block : d.localBlocks) {
        std::free(block);
    }
    d.localBlocks.clear();
    for (void* block : d.heapBlocks) {
        std::free(block);
    }
    d.heapBlocks.clear();
    d.releaseFaults = 0;
    d.openedPaths.clear();
    d.requests.clear();
}

// False means the handle is not in this numbering, such as null or an aligned mutex pointer, and
// nothing was done. True means it was dealt with here, even if that only counted a fault.
bool closeDeviceFile(nPlatform::tHandle handle) {
    unsigned id = 0;
    // The invalid handle is all ones, which idOf() rejects, so it is let through by name and
    // counted as a fault below.
    if (!idOf(handle, id) && handle != nPlatform::invalidHandle()) {
        return false;
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // Pending requests stay outstanding: nobody waited for them.
    if (handle == nPlatform::invalidHandle() || d.files.erase(id) == 0) {
        // A second close ends here, as does closing a device set's handle: sets and files share
        // the numbering but not the map.
        ++d.releaseFaults;
    }
    return true;
}

} // namespace nMachine
} // namespace nSimulation

namespace nPlatform {

using nSimulation::devices;
using nSimulation::failWith;
using nSimulation::tDevices;
using nSimulation::tOperation;

// Being noexcept, this ends the program if the bookkeeping in allocateBlock() throws; ordinary
// exhaustion comes back as null with an error number.
void* allocateLocal(std::size_t size) noexcept {
    return nSimulation::allocateBlock(tOperation::allocateLocal, &tDevices::localBlocks, size);
}

void freeLocal(void* block) noexcept {
    nSimulation::freeBlock(&tDevices::localBlocks, block);
}

void* allocateHeap(std::size_t size) noexcept {
    return nSimulation::allocateBlock(tOperation::allocateHeap, &tDevices::heapBlocks, size);
}

void freeHeap(void* block) noexcept {
    nSimulation::freeBlock(&tDevices::heapBlocks, block);
}

tDeviceSet openInterfaceDeviceSet(const tGuid& interfaceClass) noexcept {
    return nSimulation::openSet(tOperation::openInterfaceDeviceSet, &interfaceClass);
}

tDeviceSet openAllClassesDeviceSet() noexcept {
    return nSimulation::openSet(tOperation::openAllClassesDeviceSet, nullptr);
}

// Callers walk index from 0 until kErrorNoMoreItems: a set of 2 devices answers 0 and 1 and ends
// at 2. The record is left untouched on failure.
bool enumerateDevice(tDeviceSet set, std::uint32_t index, tDeviceRecord* device) noexcept {
    std::uint32_t error = 0;
    if (nSimulation::nMachine::takeInjection(tOperation::enumerateDevice, error)) {
        return failWith(error, false);
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        const nSimulation::tSet* found = nSimulation::findSet(d, set);
        if (found == nullptr) {
            error = nSimulation::kErrorInvalidHandle;
        } else if (device == nullptr) {
            error = nSimulation::kErrorInvalidParameter;
        } else if (index >= found->devices.size()) {
            error = nSimulation::kErrorNoMoreItems;
        } else {
            const unsigned treeIndex = found->devices[index];
            device->setupClass = d.tree[treeIndex].setupClass;
            device->deviceInstance = treeIndex;
            // Stores the position plus one, so that 0 marks a record never filled in.
            // readDeviceProperty() subtracts the one again.
            device->reserved = index + 1u;
            return true;
        }
    }
    // The inner block has ended, so the lock is already released when the error number is set.
    return failWith(error, false);
}

// Meant to be called twice: for text("ab"), a null buffer of size 0 fails with
// kErrorInsufficientBuffer and reports 3, then a 3-byte buffer succeeds. The record must come from
// a set with a device at the same position, because its reserved field is looked up in the set
// passed here.
bool readDeviceProperty(tDeviceSet set, const tDeviceRecord& device, std::uint32_t property,
                        void* buffer, std::uint32_t bufferSize,
                        std::uint32_t* requiredSize) noexcept {
    std::uint32_t error = 0;
    if (nSimulation::nMachine::takeInjection(tOperation::readDeviceProperty, error)) {
        return failWith(error, false);
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        const nSimulation::tSet* found = nSimulation::findSet(d, set);
        const nSimulation::tProperty* value = nullptr;
        if (found == nullptr) {
            error = nSimulation::kErrorInvalidHandle;
        } else if (device.reserved == 0 || device.reserved > found->devices.size()) {
            error = nSimulation::kErrorInvalidParameter;
        } else if (buffer == nullptr && bufferSize != 0) {
            error = nSimulation::kErrorInvalidData;
        } else if ((value = nSimulation::propertyOf(d.tree[found->devices[device.reserved - 1]],
                                                    property)) == nullptr) {
            // The assignment in the condition above also guards the branches below, which
            // dereference value.
            error = nSimulation::kErrorInvalidData;
        } else if (value->kind == nSimulation::tProperty::tKind::unsupported) {
            // Returns directly, because failWith() would overwrite the last error that this case
            // must leave alone.
            return false;
        } else if (value->kind == nSimulation::tProperty::tKind::failing) {
            error = value->error;
        } else {
            const auto needed = static_cast<std::uint32_t>(value->bytes.size());
            // Written before the size check, so a call that fails for lack of room still tells the
            // caller how much to allocate.
            if (requiredSize != nullptr) {
                *requiredSize = needed;
            }
            // Without a buffer it is the size query; a buffer of the size
            // needed takes the value, a value of no bytes included.
            if (buffer == nullptr || bufferSize < needed) {
                error = nSimulation::kErrorInsufficientBuffer;
            } else {
                std::memcpy(buffer, value->bytes.data(), needed);
                return true;
            }
        }
    }
    return failWith(error, false);
}

// index counts only entries of the requested class. openSet() collects entries of one class, so
// asking a set for a different class ends at once with kErrorNoMoreItems, as does asking a set
// opened for all classes.
bool enumerateInterface(tDeviceSet set, const tGuid& interfaceClass, std::uint32_t index,
                        tInterfaceRecord* interfaceRecord) noexcept {
    std::uint32_t error = 0;
    if (nSimulation::nMachine::takeInjection(tOperation::enumerateInterface, error)) {
        return failWith(error, false);
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        const nSimulation::tSet* found = nSimulation::findSet(d, set);
        if (found == nullptr) {
            error = nSimulation::kErrorInvalidHandle;
        } else if (interfaceRecord == nullptr) {
            error = nSimulation::kErrorInvalidParameter;
        } else {
            std::uint32_t counted = 0;
            for (std::size_t position = 0; position < found->interfaces.size(); ++position) {
                const nSimulation::tInterfaceEntry& entry = found->interfaces[position];
                const nSimulation::tSimulatedInterface& offered =
                    d.tree[entry.device].interfaces[entry.offer];
                if (!nSimulation::sameGuid(offered.interfaceClass, interfaceClass)) {
                    continue;
                }
                // The comparison uses the count before it is incremented, so index 0 takes the
                // first match.
                if (counted++ == index) {
                    interfaceRecord->interfaceClass = offered.interfaceClass;
                    interfaceRecord->flags = nSimulation::kInterfaceActive;
                    // This is the position among all the set's entries plus one, not the index
                    // within the class, because readInterfaceDetail() looks it up without knowing
                    // the class.
                    interfaceRecord->reserved = position + 1u;
                    return true;
                }
            }
            error = nSimulation::kErrorNoMoreItems;
        }
    }
    return failWith(error, false);
}

// Follows the same two-call pattern as readDeviceProperty(). A 10-character path needs 4 + 10 + 1
// = 15 bytes: size field, characters and terminator.
bool readInterfaceDetail(tDeviceSet set, const tInterfaceRecord& interfaceRecord, void* detail,
                         std::uint32_t detailSize, std::uint32_t* requiredSize) noexcept {
    std::uint32_t error = 0;
    if (nSimulation::nMachine::takeInjection(tOperation::readInterfaceDetail, error)) {
        return failWith(error, false);
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        const nSimulation::tSet* found = nSimulation::findSet(d, set);
        if (found == nullptr) {
            error = nSimulation::kErrorInvalidHandle;
        } else if (interfaceRecord.reserved == 0 ||
                   interfaceRecord.reserved > found->interfaces.size()) {
            error = nSimulation::kErrorInvalidParameter;
        } else if (detail == nullptr && detailSize != 0) {
            error = nSimulation::kErrorInvalidUserBuffer;
        } else {
            const nSimulation::tInterfaceEntry& entry =
                found->interfaces[interfaceRecord.reserved - 1];
            const std::string& path = d.tree[entry.device].interfaces[entry.offer].path;
            const auto needed =
                static_cast<std::uint32_t>(nSimulation::kDetailPathOffset + path.size() + 1);
            if (requiredSize != nullptr) {
                *requiredSize = needed;
            }
            // This also catches the size query. A null detail gets here only with detailSize 0,
            // and needed is at least 5, so the copy below never sees a null pointer.
            if (detailSize < needed) {
                error = nSimulation::kErrorInsufficientBuffer;
            } else {
                auto* bytes = static_cast<unsigned char*>(detail);
                // Copied with memcpy because the caller's buffer need not be aligned for a 32-bit
                // integer.
                std::memcpy(bytes, &nSimulation::kDetailSizeField, sizeof(std::uint32_t));
                std::memcpy(bytes + nSimulation::kDetailPathOffset, path.c_str(), path.size() + 1);
                return true;
            }
        }
    }
    return failWith(error, false);
}

// Returns a pointer into the caller's buffer, valid only as long as that buffer is. The detail
// must be non-null and already filled by readInterfaceDetail().
const char* interfaceDetailPath(const void* detail) noexcept {
    return static_cast<const char*>(detail) + nSimulation::kDetailPathOffset;
}

// Reports nothing to the caller: a null, foreign or already destroyed handle raises releaseFaults
// and leaves the last error alone.
void destroyDeviceSet(tDeviceSet set) noexcept {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    unsigned id = 0;
    if (!nSimulation::idOf(set, id) || d.sets.erase(id) == 0) {
        ++d.releaseFaults;
    }
}

tHandle openDeviceFile(const char* path) noexcept {
    std::uint32_t error = 0;
    // The injection is taken first but acted on later, so that the attempted path is still
    // recorded. A null path replaces the injected error with kErrorInvalidParameter.
    const bool injected = nSimulation::nMachine::takeInjection(tOperation::openDeviceFile, error);
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        if (path == nullptr) {
            error = nSimulation::kErrorInvalidParameter;
        } else {
            d.openedPaths.emplace_back(path);
            if (!injected) {
                // The map's transparent comparison looks up the C string without building a
                // std::string.
                const auto module = d.modules.find(path);
                if (module == d.modules.end()) {
                    error = nSimulation::kErrorFileNotFound;
                } else {
                    const unsigned id = ++d.lastId;
                    d.files.emplace(id, nSimulation::tFile{&module->second, path});
                    return nSimulation::handleOf(id);
                }
            }
        }
    }
    return failWith(error, invalidHandle());
}

// Returns true only for an answer given at once. A pending answer returns false with
// kErrorIoPending, which is not a failure: the caller must then pass the same handle and
// overlapped to waitForRequest(). The overlapped must be all zero on entry, so one that is reused
// has to be cleared first.
bool deviceIoControl(tHandle device, std::uint32_t code, const void* /*input*/,
                     std::uint32_t inputSize, void* output, std::uint32_t outputSize,
                     std::uint32_t* bytesReturned, tOverlapped* overlapped) noexcept {
    std::uint32_t error = 0;
    if (nSimulation::nMachine::takeInjection(tOperation::deviceIoControl, error)) {
        return failWith(error, false);
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        unsigned id = 0;
        const nSimulation::tFile* file = nSimulation::findFile(d, device, id);
        if (file == nullptr) {
            error = nSimulation::kErrorInvalidHandle;
        } else if (overlapped == nullptr || !nSimulation::isZeroFilled(*overlapped)) {
            error = nSimulation::kErrorInvalidParameter;
        } else {
            // Recorded before the answer is looked up, so codes the driver doesn't know also
            // appear in sentRequests().
            d.requests.push_back({file->path, code, inputSize, outputSize});
            const auto answer = file->module->answers.find(code);
            if (answer == file->module->answers.end()) {
                error = nSimulation::kErrorInvalidFunction;
            } else if (answer->second.kind == nSimulation::tAnswer::tKind::failing) {
                error = answer->second.error;
            } else if (answer->second.kind == nSimulation::tAnswer::tKind::pending) {
                // Neither the output buffer nor bytesReturned is written yet. The answer is held
                // by address, which stays valid because map nodes don't move.
                d.pending.push_back({id, overlapped, output, outputSize, &answer->second});
                error = nSimulation::kErrorIoPending;
            } else {
                const std::uint32_t written =
                    nSimulation::writeOutput(answer->second.output, output, outputSize);
                if (bytesReturned != nullptr) {
                    *bytesReturned = answer->second.countGiven ? answer->second.byteCount : written;
                }
                return true;
            }
        }
    }
    return failWith(error, false);
}

// Completes one pending request and removes it, whether it ends in success, in the driver's
// failure or in an injected one. If the same file and overlapped were sent twice, the oldest is
// completed first.
bool waitForRequest(tHandle device, tOverlapped* overlapped,
                    std::uint32_t* bytesReturned) noexcept {
    std::uint32_t error = 0;
    const bool injected = nSimulation::nMachine::takeInjection(tOperation::waitForRequest, error);
    if (!injected) {
        // A late driver: the caller waits without holding the machine.
        const std::uint32_t delay = nSimulation::completionDelay(device, overlapped);
        if (delay != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        unsigned id = 0;
        // The file is looked up again after the sleep, because the lock was free meanwhile and
        // another thread may have closed it. The request then stays outstanding and the wait fails
        // with an invalid handle.
        const bool fileOpen = nSimulation::findFile(d, device, id) != nullptr;
        const auto request = std::find_if(
            d.pending.begin(), d.pending.end(), [&](const nSimulation::tPending& pending) {
                return pending.file == id && pending.overlapped == overlapped;
            });
        if (!fileOpen) {
            // An injected error number takes precedence over the one this check would report.
            error = injected ? error : nSimulation::kErrorInvalidHandle;
        } else if (request == d.pending.end()) {
            error = injected ? error : nSimulation::kErrorInvalidParameter;
        } else {
            // The request completes now: with the injected failure, the
            // driver's failure, or its output.
            const nSimulation::tPending completed = *request;
            // The entry was copied first because erasing invalidates the iterator. Erasing before
            // the outcome is examined means a failed request no longer counts as outstanding.
            d.pending.erase(request);
            // An injected failure skips both branches: the request is gone, the output stays
            // unwritten and the injected number is reported.
            if (!injected && completed.answer->error != 0) {
                error = completed.answer->error;
            } else if (!injected) {
                // The output reaches the caller's buffer only here, cut to the size given when the
                // request was sent. A byte count scripted with answerAtOnce() has no part in this
                // path.
                const std::uint32_t written = nSimulation::writeOutput(
                    completed.answer->output, completed.output, completed.outputSize);
                if (bytesReturned != nullptr) {
                    *bytesReturned = written;
                }
                return true;
            }
        }
    }
    return failWith(error, false);
}

} // namespace nPlatform
