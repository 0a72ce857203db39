// SPDX-License-Identifier: MIT
// The simulated machine: implements the platform boundary in process.
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include "tests/simulatedPlatform/simulatedMachine.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace nSimulation {
namespace {

// Answers the platform calls in process from one shared record of call counts, injected failures,
// debugger text and clock values. A call that can be made to fail asks injected() first, which
// counts it and looks for a failure set for that very occurrence; without one, the call works on
// standard C++ locks and updates the counts of what is open or held. The control functions of the
// tests read and change the same record under its lock. Error numbers are kept per thread, and the
// breakpoint handler lies outside the record.
constexpr std::uint32_t kDefaultClockInterval = 156250; // 15.625 ms

struct tMachine {
    // Guards the members below. It is not recursive, so a function that holds it must not call
    // another one that takes it.
    std::mutex lock;
    std::array<unsigned, static_cast<unsigned>(tOperation::count)> calls{};
    // Keyed by operation and call number since the last reset. An entry stays after use, but the
    // counter has then moved past it, so it hits one call only.
    std::map<std::pair<tOperation, unsigned>, std::uint32_t> injections;
    std::string debugOutput; // written during calls of the library
    int openMutexes = 0;
    int heldMutexes = 0;
    int liveSections = 0;
    int sectionMisuses = 0;
    std::uint32_t tickCount = 0;
    std::uint32_t clockInterval = kDefaultClockInterval;
};

tMachine& machine() {
    static tMachine instance;
    return instance;
}

// Counts the call and tells whether a failure was injected for it.
bool injected(tOperation operation, std::uint32_t& value) {
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    // Counted before the lookup, so the first call has number 1; a call that fails by injection
    // counts as well.
    const unsigned occurrence = ++m.calls[static_cast<unsigned>(operation)];
    const auto found = m.injections.find({operation, occurrence});
    if (found == m.injections.end()) {
        return false;
    }
    value = found->second;
    return true;
}

// Takes the machine's lock itself, so it must be called without that lock held.
void adjust(int tMachine::*counter, int delta) {
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    m.*counter += delta;
}

struct tSimulatedMutex {
    std::mutex lock;
};

// A critical section as Windows has it: the owning thread may enter again.
// Leaving one that the thread does not hold is counted as a misuse instead
// of corrupting the lock.
struct tSimulatedSection {
    std::recursive_mutex lock;
    // Atomic because leaveCriticalSection() compares it before it knows whether the thread holds
    // the lock.
    std::atomic<std::thread::id> owner{};
    int depth = 0; // guarded by lock
};

tSimulatedSection* section(nPlatform::tCriticalSectionStorage& storage) {
    // Valid only between initializeCriticalSection() and deleteCriticalSection(), while an object
    // lives in the bytes.
    return std::launder(reinterpret_cast<tSimulatedSection*>(storage.bytes));
}

static_assert(sizeof(tSimulatedSection) <= sizeof(nPlatform::tCriticalSectionStorage::bytes),
              "the simulated critical section must fit its storage");
static_assert(alignof(tSimulatedSection) <= alignof(nPlatform::tCriticalSectionStorage),
              "the simulated critical section must be aligned in its storage");

thread_local std::uint32_t lastErrorNumber = 0;

std::atomic<void (*)()> breakpointHandler{nullptr};

} // namespace

bool nMachine::takeInjection(tOperation operation, std::uint32_t& value) {
    return injected(operation, value);
}

void setLastError(std::uint32_t error) {
    lastErrorNumber = error;
}

std::uint32_t lastErrorOfThread() {
    return lastErrorNumber;
}

void reset() {
    // Done before the lock is taken, since a function that locks the record would deadlock under
    // it.
    nMachine::resetDevices();
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    // The counts of open and held mutexes, live sections and misuses are not touched here, so they
    // still tell what was left open before the reset.
    m.calls.fill(0);
    m.injections.clear();
    m.debugOutput.clear();
    m.tickCount = 0;
    m.clockInterval = kDefaultClockInterval;
}

void injectFailure(tOperation operation, unsigned occurrence, std::uint32_t value) {
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    // Turns the relative occurrence into a call number: after two calls, occurrence 1 is stored
    // under 3, the number the next call gets. A second injection for the same call replaces the
    // first.
    m.injections[{operation, m.calls[static_cast<unsigned>(operation)] + occurrence}] = value;
}

unsigned callCount(tOperation operation) {
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    return m.calls[static_cast<unsigned>(operation)];
}

int openMutexCount() {
    std::lock_guard<std::mutex> hold(machine().lock);
    return machine().openMutexes;
}

int heldMutexCount() {
    std::lock_guard<std::mutex> hold(machine().lock);
    return machine().heldMutexes;
}

int criticalSectionMisuseCount() {
    std::lock_guard<std::mutex> hold(machine().lock);
    return machine().sectionMisuses;
}

int liveCriticalSectionCount() {
    std::lock_guard<std::mutex> hold(machine().lock);
    return machine().liveSections;
}

std::string takeDebugOutput() {
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    // Copied and cleared under one hold of the lock, so that text written by another thread
    // meanwhile is not lost.
    std::string taken(m.debugOutput.begin(), m.debugOutput.end());
    m.debugOutput.clear();
    return taken;
}

void setTickCount(std::uint32_t milliseconds) {
    std::lock_guard<std::mutex> hold(machine().lock);
    machine().tickCount = milliseconds;
}

void setClockInterval(std::uint32_t hundredNanoseconds) {
    std::lock_guard<std::mutex> hold(machine().lock);
    machine().clockInterval = hundredNanoseconds;
}

void setBreakpointHandler(void (*handler)()) {
    breakpointHandler = handler;
}

} // namespace nSimulation

namespace nPlatform {

std::uint32_t lastError() noexcept {
    return nSimulation::lastErrorOfThread();
}

void setLastError(std::uint32_t error) noexcept {
    nSimulation::setLastError(error);
}

using nSimulation::machine;
using nSimulation::tMachine;
using nSimulation::tOperation;

void outputDebugString(const char* text) noexcept {
    tMachine& m = machine();
    std::lock_guard<std::mutex> hold(m.lock);
    m.debugOutput += text;
}

// The trap shows what the debugger would have shown, so that a death test
// can match it on standard error, then calls the handler if one is set; the
// fatal stop then ends the process.
void breakpoint() noexcept {
    {
        // The inner block gives the lock back before the handler runs, so a handler may use the
        // control functions.
        tMachine& m = machine();
        std::lock_guard<std::mutex> hold(m.lock);
        std::fputs(m.debugOutput.c_str(), stderr);
        std::fflush(stderr);
        m.debugOutput.clear();
    }
    // Loaded once, so the pointer tested is the one called even if another thread changes the
    // handler.
    if (void (*handler)() = nSimulation::breakpointHandler.load()) {
        handler();
    }
}

void terminateProcess(unsigned exitCode) noexcept {
    // _Exit runs no exit handlers and need not flush streams, so buffered output is written first.
    std::fflush(nullptr);
    // Keeps the low byte, the part of an exit status that POSIX hands to a waiting parent: 0x1FF
    // ends as 255.
    std::_Exit(static_cast<int>(exitCode & 0xFF));
}

tHandle createMutex() noexcept {
    std::uint32_t injectedError = 0;
    if (nSimulation::injected(tOperation::createMutex, injectedError)) {
        nSimulation::setLastError(injectedError);
        return nullptr;
    }
    auto* mutex = new (std::nothrow) nSimulation::tSimulatedMutex;
    if (mutex == nullptr) {
        nSimulation::setLastError(8); // ERROR_NOT_ENOUGH_MEMORY
        return nullptr;
    }
    nSimulation::adjust(&tMachine::openMutexes, 1);
    return mutex;
}

tWaitResult waitForMutex(tHandle handle) noexcept {
    auto* mutex = static_cast<nSimulation::tSimulatedMutex*>(handle);
    std::uint32_t outcome = 0;
    tWaitResult result = tWaitResult::acquired;
    if (nSimulation::injected(tOperation::waitForMutex, outcome)) {
        // Of the injected results only `abandoned` goes on to take the lock and count it as held;
        // the others return at once, and the caller then has nothing to release.
        result = static_cast<tWaitResult>(outcome);
        if (result != tWaitResult::abandoned) {
            return result;
        }
        // An abandoned mutex is handed over: the caller owns it now.
    }
    mutex->lock.lock();
    nSimulation::adjust(&tMachine::heldMutexes, 1);
    return result;
}

void releaseMutex(tHandle handle) noexcept {
    // Counted down before the unlock: the other way round, a waiting thread could take the mutex
    // and count itself first, and one mutex would show as held twice.
    nSimulation::adjust(&tMachine::heldMutexes, -1);
    static_cast<nSimulation::tSimulatedMutex*>(handle)->lock.unlock();
}

void closeHandle(tHandle handle) noexcept {
    // Device files and mutexes share one handle type. What the device side does not claim is
    // deleted as a mutex, which must not be held at that time.
    if (nSimulation::nMachine::closeDeviceFile(handle)) {
        return;
    }
    delete static_cast<nSimulation::tSimulatedMutex*>(handle);
    nSimulation::adjust(&tMachine::openMutexes, -1);
}

bool initializeCriticalSection(tCriticalSectionStorage& storage) noexcept {
    std::uint32_t ignored = 0;
    if (nSimulation::injected(tOperation::initializeCriticalSection, ignored)) {
        return false;
    }
    // Builds the section inside the caller's bytes. After an injected failure nothing is built
    // there, so the storage must not be entered or deleted.
    new (storage.bytes) nSimulation::tSimulatedSection;
    nSimulation::adjust(&tMachine::liveSections, 1);
    return true;
}

bool enterCriticalSection(tCriticalSectionStorage& storage) noexcept {
    std::uint32_t ignored = 0;
    if (nSimulation::injected(tOperation::enterCriticalSection, ignored)) {
        return false;
    }
    nSimulation::tSimulatedSection* held = nSimulation::section(storage);
    held->lock.lock();
    // Written only with the lock held. A nested entry stores the same identifier again and raises
    // the depth.
    held->owner = std::this_thread::get_id();
    ++held->depth;
    return true;
}

void leaveCriticalSection(tCriticalSectionStorage& storage) noexcept {
    nSimulation::tSimulatedSection* held = nSimulation::section(storage);
    // Reliable without the lock: a thread stores only its own identifier and clears it on its last
    // leave, so no other thread can make this comparison come out equal.
    if (held->owner != std::this_thread::get_id()) {
        nSimulation::adjust(&tMachine::sectionMisuses, 1);
        return;
    }
    if (--held->depth == 0) {
        // Cleared before the unlock, or it could wipe out the identifier of the next owner. With
        // depth 2, the first leave keeps the owner and the second clears it.
        held->owner = std::thread::id();
    }
    held->lock.unlock();
}

void deleteCriticalSection(tCriticalSectionStorage& storage) noexcept {
    using tSection = nSimulation::tSimulatedSection;
    // Ends the object but not its storage, which may then be initialised again.
    nSimulation::section(storage)->~tSection();
    nSimulation::adjust(&tMachine::liveSections, -1);
}

std::uint32_t tickCount() noexcept {
    std::lock_guard<std::mutex> hold(machine().lock);
    return machine().tickCount;
}

std::uint32_t clockIntervalHundredNs() noexcept {
    std::lock_guard<std::mutex> hold(machine().lock);
    return machine().clockInterval;
}

// Simulated thread identifiers: small numbers handed out in order of first
// use, distinct for every thread of the process.
std::uint32_t currentThreadId() noexcept {
    // Starts at 1, so the first thread to ask gets 1; each thread draws its number once and keeps
    // it.
    static std::atomic<std::uint32_t> next{1};
    thread_local const std::uint32_t id = next.fetch_add(1);
    return id;
}

// The pseudo handle is a constant, as on Windows.
tHandle currentThreadPseudoHandle() noexcept {
    return reinterpret_cast<tHandle>(static_cast<std::intptr_t>(-2));
}

// A few NTSTATUS values as Windows maps them; the rest it does not know.
std::uint32_t errorOfNtStatus(std::uint32_t ntStatus) noexcept {
    // Pairs of status and Windows error number, searched in order: 0xC0000185 gives 1117.
    static const std::pair<std::uint32_t, std::uint32_t> kKnown[] = {
        {0xC0000001, 31},   {0xC000000D, 87},   {0xC0000010, 1},    {0xC0000022, 5},
        {0xC000009A, 1450}, {0xC0000185, 1117}, {0xC00002B6, 1617}, {0x80000005, 234},
        {0xC0000200, 40},   {0xC0000300, 40},
    };
    for (const auto& known : kKnown) {
        if (known.first == ntStatus) {
            return known.second;
        }
    }
    return 317; // ERROR_MR_MID_NOT_FOUND
}

} // namespace nPlatform
