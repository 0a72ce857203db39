// SPDX-License-Identifier: MIT
#include "source/libraryLifetime.h"

#include "platform/platform.h"
#include "trace/tTrace.h"

#include <new>

namespace nQVDORVAX_1_3 {

namespace {

// The directory lives in storage of the library's own, so that attaching
// needs no memory: it fails only when the cache mutex cannot be created.
// Written only by attach and detach, which the loader serialises against
// every other call into the library.
alignas(tDeviceList) unsigned char deviceListStorage[sizeof(tDeviceList)];
tDeviceList* processDeviceList = nullptr;

bool attachProcess() noexcept {
    // Without its heap the library still loads: every allocation then
    // fails, and each call answers kStatusMemoryFull.
    static_cast<void>(nPlatform::createPrivateHeap());
    nQVBRIX000::getTrace().enableLocking();
    nQVBRIX000::tStatus status;
    processDeviceList = new (deviceListStorage) tDeviceList(status);
    // Without its mutex the directory cannot serve a call: refuse to load.
    // What was published stays until detach.
    return status.isNotFatal();
}

void detachProcess() noexcept {
    if (processDeviceList != nullptr) {
        processDeviceList->~tDeviceList();
        processDeviceList = nullptr;
    }
    nQVBRIX000::getTrace().disableLocking();
    nPlatform::destroyPrivateHeap();
}

} // namespace

bool handleLoaderCall(std::uint32_t reason) noexcept {
    switch (reason) {
    case kProcessAttach:
        return attachProcess();
    case kProcessDetach:
        detachProcess();
        return true;
    default:
        return true;
    }
}

tDeviceList& getDeviceList() noexcept {
    return *processDeviceList;
}

} // namespace nQVDORVAX_1_3
