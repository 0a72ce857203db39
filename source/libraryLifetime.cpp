// SPDX-License-Identifier: MIT
#include "source/libraryLifetime.h"

#include "quarks/exceptionGlobals.h"

#include <new>

namespace nQVDORVAX_1_3 {

namespace {

// Written only by attach and detach, which the loader serialises against
// every other call into the library.
tDeviceList* processDeviceList = nullptr;

bool attachProcess() noexcept {
    nQVBRIX000::tStatus status;
    processDeviceList = new (std::nothrow) tDeviceList(status);
    // Without the directory or its mutex the library cannot serve a call:
    // refuse to load. What was published stays until detach.
    return processDeviceList != nullptr && status.isNotFatal();
}

void detachProcess() noexcept {
    delete processDeviceList;
    processDeviceList = nullptr;
    nQVBRIX000::releaseAllExceptionGlobals();
}

} // namespace

bool handleLoaderCall(std::uint32_t reason) noexcept {
    switch (reason) {
    case kProcessAttach:
        return attachProcess();
    case kProcessDetach:
        detachProcess();
        return true;
    case kThreadDetach:
        // The ending thread's exception record goes back for reuse.
        nQVBRIX000::releaseThreadExceptionGlobals();
        return true;
    default:
        return true;
    }
}

tDeviceList& getDeviceList() noexcept {
    return *processDeviceList;
}

} // namespace nQVDORVAX_1_3
