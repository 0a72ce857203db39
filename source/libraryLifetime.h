// SPDX-License-Identifier: MIT
// The library's lifetime: the loader's attach and detach calls and what
// they create and destroy: the private heap, the module directory, the
// trace's lock. Nothing the library keeps is left to a static destructor,
// which would go through the C runtime's list of exit functions: a
// registration there that fails for want of memory would leave it behind
// at every unload.
#ifndef QVDORVAXU_SOURCE_LIBRARYLIFETIME_H
#define QVDORVAXU_SOURCE_LIBRARYLIFETIME_H

#include "source/tDeviceList.h"

#include <cstdint>

namespace nQVDORVAX_1_3 {

// Reason codes the loader passes to the entry point.
enum : std::uint32_t {
    kProcessDetach = 0,
    kProcessAttach = 1,
    kThreadAttach = 2,
    kThreadDetach = 3,
};

// Handles one loader call; false makes the library fail to load.
bool handleLoaderCall(std::uint32_t reason) noexcept;

// The process-wide directory, between attach and detach.
tDeviceList& getDeviceList() noexcept;

} // namespace nQVDORVAX_1_3

#endif
