// SPDX-License-Identifier: MIT
// Owners of the Win32 handles qvsim-setup opens: a device information set,
// a service (or service control manager) handle, a registry key and a file,
// each closed when its owner goes.
#ifndef QVSIM_INSTALLER_WIN32HANDLES_H
#define QVSIM_INSTALLER_WIN32HANDLES_H

#include <windows.h>

#include <setupapi.h>

#include "simulator/installer/tFailure.h"

namespace nSetup {

// Owns one handle and closes it with close, unless it is null or
// INVALID_HANDLE_VALUE (what the opening call returned on failure).
template <typename tHandle, auto close>
class tOwnedHandle {
public:
    tOwnedHandle() = default;
    explicit tOwnedHandle(tHandle handle) : handle_(handle) {}
    ~tOwnedHandle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            close(handle_);
        }
    }
    tOwnedHandle(const tOwnedHandle&) = delete;
    tOwnedHandle& operator=(const tOwnedHandle&) = delete;
    tHandle get() const { return handle_; }
    tHandle* receive() { return &handle_; }

private:
    tHandle handle_ = nullptr;
};

using tServiceHandle = tOwnedHandle<SC_HANDLE, CloseServiceHandle>;
using tRegistryKey = tOwnedHandle<HKEY, RegCloseKey>;
using tFileHandle = tOwnedHandle<HANDLE, CloseHandle>;

// A device information set; failing to open one is thrown.
class tDeviceSet : public tOwnedHandle<HDEVINFO, SetupDiDestroyDeviceInfoList> {
public:
    explicit tDeviceSet(HDEVINFO set) : tOwnedHandle(set) {
        if (set == INVALID_HANDLE_VALUE) {
            failWithLastError("cannot open a device information set");
        }
    }
};

} // namespace nSetup

#endif
