// Owners of the Win32 handles qvsim-setup opens: a device information set,
// a service (or service control manager) handle and a registry key, each
// closed when its owner goes.
#ifndef QVSIM_INSTALLER_WIN32HANDLES_H
#define QVSIM_INSTALLER_WIN32HANDLES_H

#include <windows.h>

#include <setupapi.h>

#include "simulator/installer/tFailure.h"

namespace nSetup {

class tDeviceSet {
public:
    explicit tDeviceSet(HDEVINFO set) : set_(set) {
        if (set_ == INVALID_HANDLE_VALUE) {
            failWithLastError("cannot open a device information set");
        }
    }
    ~tDeviceSet() { SetupDiDestroyDeviceInfoList(set_); }
    tDeviceSet(const tDeviceSet&) = delete;
    tDeviceSet& operator=(const tDeviceSet&) = delete;
    HDEVINFO get() const { return set_; }

private:
    HDEVINFO set_;
};

class tServiceHandle {
public:
    explicit tServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ~tServiceHandle() {
        if (handle_ != nullptr) {
            CloseServiceHandle(handle_);
        }
    }
    tServiceHandle(const tServiceHandle&) = delete;
    tServiceHandle& operator=(const tServiceHandle&) = delete;
    SC_HANDLE get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

class tRegistryKey {
public:
    tRegistryKey() = default;
    explicit tRegistryKey(HKEY key) : key_(key) {}
    ~tRegistryKey() {
        if (key_ != nullptr && key_ != INVALID_HANDLE_VALUE) {
            RegCloseKey(key_);
        }
    }
    tRegistryKey(const tRegistryKey&) = delete;
    tRegistryKey& operator=(const tRegistryKey&) = delete;
    HKEY get() const { return key_; }
    HKEY* receive() { return &key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace nSetup

#endif
