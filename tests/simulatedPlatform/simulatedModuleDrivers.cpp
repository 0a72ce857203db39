// SPDX-License-Identifier: MIT
// The module drivers behind the device paths: the answers the tests script,
// the device files the library opens, the control requests it sends and the
// waits for the pending ones.
#include "tests/simulatedPlatform/simulatedDevices.h"

#include "tests/simulatedPlatform/simulatedDeviceState.h"
#include "tests/simulatedPlatform/simulatedGates.h"
#include "tests/simulatedPlatform/simulatedMachine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

namespace nSimulation {
namespace {

// The open file behind a handle, or null, with its number. Call with the lock held.
const tFile* findFile(tDevices& d, nPlatform::tHandle handle, unsigned& id) {
    // A handle that carries no number gives null at once. Otherwise id is set even when the file
    // has since been closed, so callers test the returned pointer before they rely on id.
    if (!idOf(handle, id)) {
        return nullptr;
    }
    const auto found = d.files.find(id);
    return found == d.files.end() ? nullptr : &found->second;
}

// The file's pending request on the record, or the end. Call with the lock held.
std::vector<tPending>::iterator findPending(tDevices& d, unsigned file,
                                            const nPlatform::tOverlapped* overlapped) {
    // The file number and the address of the overlapped record must both match, so several
    // requests can be pending on one file as long as each has its own record. If two share a
    // record, the one sent first is found.
    return std::find_if(d.pending.begin(), d.pending.end(), [&](const tPending& pending) {
        return pending.file == file && pending.overlapped == overlapped;
    });
}

// How the driver completes the pending request: after how long, and past
// which gate (0 and 0 when there is no such request).
struct tCompletion {
    // A request without a delay or a gate has the same two zeros, so waitForRequest goes straight
    // on in either case and leaves it to its own second lookup to report a missing request.
    std::uint32_t delayMilliseconds = 0;
    unsigned gate = 0;
};

// Copies the two values out under the lock and releases it on return. waitForRequest can then
// sleep or stand at a gate while other threads open files, send requests or close handles.
tCompletion completionOf(nPlatform::tHandle device, const nPlatform::tOverlapped* overlapped) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    unsigned id = 0;
    if (findFile(d, device, id) == nullptr) {
        return {};
    }
    const auto request = findPending(d, id, overlapped);
    if (request == d.pending.end()) {
        return {};
    }
    return {request->answer->delayMilliseconds, request->answer->gate};
}

bool isZeroFilled(const nPlatform::tOverlapped& overlapped) {
    return std::all_of(std::begin(overlapped.bytes), std::end(overlapped.bytes),
                       [](unsigned char byte) { return byte == 0; });
}

// Writes what fits of the output; returns how many bytes that was.
std::uint32_t writeOutput(const std::string& output, void* buffer, std::uint32_t bufferSize) {
    // The smaller of the two sizes wins: 6 bytes of output into a buffer of 4 write 4 and return
    // 4, while a null buffer takes none, whatever size is claimed for it.
    const std::uint32_t written =
        buffer == nullptr ? 0 : std::min(static_cast<std::uint32_t>(output.size()), bufferSize);
    // Skips memcpy when there is nothing to copy, as its pointers must be valid even for a length
    // of 0 and buffer may be null here.
    if (written != 0) {
        std::memcpy(buffer, output.data(), written);
    }
    return written;
}

} // namespace

tAnswer answerAtOnce(const std::string& output) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::atOnce;
    answer.output = output;
    return answer;
}

tAnswer answerAtOnce(const std::string& output, std::uint32_t byteCount) {
    tAnswer answer = answerAtOnce(output);
    // Without this flag byteCount is ignored. With it, an output of 4 bytes and a byteCount of 100
    // still writes at most 4 bytes but reports 100.
    answer.countGiven = true;
    answer.byteCount = byteCount;
    return answer;
}

tAnswer answerLater(const std::string& output) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::pending;
    answer.output = output;
    // The default error is 1, and waitForRequest takes any number other than 0 as the driver's
    // failure, so a wait that is to succeed needs 0 here.
    answer.error = 0;
    return answer;
}

tAnswer answerLaterAfter(const std::string& output, std::uint32_t milliseconds) {
    tAnswer answer = answerLater(output);
    answer.delayMilliseconds = milliseconds;
    return answer;
}

tAnswer answerLaterFailing(std::uint32_t error) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::pending;
    // Must not be 0: the wait would then succeed with no bytes written.
    answer.error = error;
    return answer;
}

tAnswer answerFailing(std::uint32_t error) {
    tAnswer answer;
    answer.kind = tAnswer::tKind::failing;
    answer.error = error;
    return answer;
}

tAnswer answerFailing(std::uint32_t error, const std::string& output) {
    tAnswer answer = answerFailing(error);
    answer.output = output;
    return answer;
}

tAnswer answerFailingWithoutError() {
    tAnswer answer = answerFailing(1);
    // The 1 passed above is never reported, because deviceIoControl tests this flag before it
    // reads the error.
    answer.leavesNoError = true;
    return answer;
}

tAnswer answerLaterFailingWithoutError() {
    tAnswer answer = answerLaterFailing(1);
    answer.leavesNoError = true;
    return answer;
}

void addModule(const std::string& path) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // The lookup itself creates a module without answers. A path that is already installed keeps
    // the answers it has.
    d.modules[path];
}

void setAnswer(const std::string& path, std::uint32_t code, const tAnswer& answer) {
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // Replaces an earlier answer to the same code in place. Open files and pending requests point
    // into this storage, so the change reaches files opened before it, and also a request that was
    // sent but not yet waited for.
    d.modules[path].answers[code] = answer;
}

namespace nMachine {

// Returns false, with nothing counted, for a handle that may belong to another kind of object, so
// the caller can try elsewhere. The invalid handle and the number of a file no longer open count
// as release faults and still return true, since the handle has been dealt with.
bool closeDeviceFile(nPlatform::tHandle handle) {
    unsigned id = 0;
    if (!idOf(handle, id) && handle != nPlatform::invalidHandle()) {
        return false;
    }
    tDevices& d = devices();
    std::lock_guard<std::mutex> hold(d.lock);
    // Pending requests stay outstanding: nobody waited for them.
    if (handle == nPlatform::invalidHandle() || d.files.erase(id) == 0) {
        ++d.releaseFaults;
    }
    return true;
}

} // namespace nMachine
} // namespace nSimulation

namespace nPlatform {

// Injection is asked for before the lock is taken, as takeInjection locks for itself. A null path
// fails with ERROR_INVALID_PARAMETER even when a failure was injected, and is not recorded.
tHandle openDeviceFile(const char* path) noexcept {
    std::uint32_t error = 0;
    const bool injected = nSimulation::nMachine::takeInjection(tOperation::openDeviceFile, error);
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        if (path == nullptr) {
            error = nSimulation::kErrorInvalidParameter;
        } else {
            // Recorded before the outcome is known, so openedPaths() also lists attempts that fail
            // by injection or for want of a driver.
            d.openedPaths.emplace_back(path);
            if (!injected) {
                const auto module = d.modules.find(path);
                if (module == d.modules.end()) {
                    error = nSimulation::kErrorFileNotFound;
                } else {
                    // Numbers go up with each opening, so a handle closed earlier does not come to
                    // mean a file opened later.
                    const unsigned id = ++d.lastId;
                    d.files.emplace(id, nSimulation::tFile{&module->second, path});
                    return nSimulation::handleOf(id);
                }
            }
        }
    }
    return failWith(error, invalidHandle());
}

// Checks run in a fixed order: injected failure, handle, overlapped record, then the driver's
// answer. A request stopped by one of the first three never reaches sentRequests().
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
            // Recorded before the answer is looked up, so a code the module has no answer for is
            // listed too.
            d.requests.push_back({file->path, code, inputSize, outputSize});
            const auto answer = file->module->answers.find(code);
            if (answer == file->module->answers.end()) {
                error = nSimulation::kErrorInvalidFunction;
            } else if (answer->second.kind == nSimulation::tAnswer::tKind::failing) {
                // The bytes go out before the failure is reported, as with ERROR_MORE_DATA, but
                // bytesReturned is left untouched.
                nSimulation::writeOutput(answer->second.output, output, outputSize);
                if (answer->second.leavesNoError) {
                    return false;
                }
                error = answer->second.error;
            } else if (answer->second.kind == nSimulation::tAnswer::tKind::pending) {
                // Nothing is written yet. The caller's buffer and overlapped record are kept by
                // address, so both must stay valid until waitForRequest completes the request.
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

// Works in two locked steps with the unlocked wait between them. The file may be closed or the
// machine reset during that wait, so the second step looks everything up afresh and keeps nothing
// from the first but the gate and the delay.
bool waitForRequest(tHandle device, tOverlapped* overlapped,
                    std::uint32_t* bytesReturned) noexcept {
    std::uint32_t error = 0;
    const bool injected = nSimulation::nMachine::takeInjection(tOperation::waitForRequest, error);
    if (!injected) {
        // A late or held driver: the caller waits without holding the machine.
        const nSimulation::tCompletion completion = nSimulation::completionOf(device, overlapped);
        // The gate comes before the delay, so the delay starts to run once the gate has opened.
        if (completion.gate != 0) {
            nSimulation::nMachine::holdAtGate(completion.gate);
        }
        if (completion.delayMilliseconds != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(completion.delayMilliseconds));
        }
    }
    {
        tDevices& d = devices();
        std::lock_guard<std::mutex> hold(d.lock);
        unsigned id = 0;
        const bool fileOpen = nSimulation::findFile(d, device, id) != nullptr;
        const auto request = nSimulation::findPending(d, id, overlapped);
        if (!fileOpen) {
            // An injected error takes precedence over the one the handle or the record would give.
            error = injected ? error : nSimulation::kErrorInvalidHandle;
        } else if (request == d.pending.end()) {
            error = injected ? error : nSimulation::kErrorInvalidParameter;
        } else {
            // The request completes now: with the injected failure, the
            // driver's failure, or its output.
            const nSimulation::tPending completed = *request;
            // Taken off the record even when the wait fails, injected failures included, so
            // outstandingRequestCount() drops and a second wait on the same record finds no
            // request. The copy above is needed because erasing invalidates the iterator.
            d.pending.erase(request);
            if (!injected && completed.answer->leavesNoError) {
                return false;
            }
            if (!injected && completed.answer->error != 0) {
                error = completed.answer->error;
            } else if (!injected) {
                // The output reaches the caller's buffer here for the first time, cut to the size
                // given when the request was sent. The count is the bytes written; countGiven
                // plays no part in a wait.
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
