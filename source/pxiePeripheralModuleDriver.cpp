// SPDX-License-Identifier: MIT
// The exported functions.
#include "qvdorvaxu.h"

#include "quarks/tStatus.h"
#include "source/cacheRefresh.h"
#include "source/libraryLifetime.h"

#include <cstddef>
#include <cstring>

using nQVDORVAX_1_3::getDeviceList;
using nQVDORVAX_1_3::refreshAndCount;
using nQVDORVAX_1_3::refreshDeviceList;
using nQVDORVAX_1_3::tDeviceInfo;
using nQVDORVAX_1_3::tDeviceKeyView;
using nQVDORVAX_1_3::nQVBRIX000::tFixedText;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

// Nothing here or below throws (the library is built without exceptions):
// every failure is a status, and each export writes its outputs last, so an
// error leaves them unwritten.

namespace {

// A host's record may be short or of a layout newer than ours, so the work is
// done on a full record of our own that starts with the host's code; the
// outcome goes back through the precedence rule, which writes nothing past
// the size the host declared. Only what setting a code writes reaches the
// host: the code, the two names, the line and the end of the (empty) stack
// trace; the host's other bytes stay as they were.
class tHostStatus {
public:
    explicit tHostStatus(nQVBRIXS100_tStatus* hostRecord) noexcept
        : host(hostRecord), codeOnEntry(nQVBRIXS100_getStatusCode(hostRecord)) {
        local.code = codeOnEntry;
    }
    ~tHostStatus() {
        if (local.getCode() != codeOnEntry) {
            nQVBRIXS100_setStatus(host, local.getCode(), local.getComponentName(),
                                  local.getFileName(), local.getLineNumber());
        }
    }
    tHostStatus(const tHostStatus&) = delete;
    tHostStatus& operator=(const tHostStatus&) = delete;

    tStatus& get() noexcept { return local; }

private:
    nQVBRIXS100_tStatus* host;
    std::int32_t codeOnEntry;
    tStatus local;
};

// A host record the library may work on: one that declares room for at
// least its code and holds no error. A record declaring less than that is
// invalid input: nothing is done and nothing written into it.
bool isUsableHostRecord(const nQVBRIXS100_tStatus* status) noexcept {
    return nQVBRIXS100_holdsCode(status) && nQVBRIXS100_isNotFatalStatus(status);
}

template <std::size_t kMaxLength>
void copyText(char* target, const tFixedText<kMaxLength>& text) noexcept {
    std::memcpy(target, text.c_str(), text.size() + 1);
}

} // namespace

extern "C" {

int QVDORVAXU_CALL PXISA_PeripheralModule_GetCount(const char* mfgName, const char* deviceName,
                                                   unsigned int* count) {
    tStatus status;
    if (mfgName == nullptr || deviceName == nullptr || count == nullptr) {
        QV_SET_STATUS(status, kStatusInvalidParameter);
        return status.getCode();
    }
    // The count of this call's own refresh, whatever other threads do.
    const std::uint32_t found =
        refreshAndCount(getDeviceList(), tDeviceKeyView(mfgName, deviceName), status);
    if (status.isNotFatal()) {
        *count = found;
    }
    return status.getCode();
}

int QVDORVAXU_CALL PXISA_PeripheralModule_GetName(const char* mfgName, const char* deviceName,
                                                  int index, char* name, char* resourceName) {
    tStatus status;
    if (mfgName == nullptr || deviceName == nullptr || name == nullptr || resourceName == nullptr) {
        QV_SET_STATUS(status, kStatusInvalidParameter);
        return status.getCode();
    }
    const tDeviceInfo found =
        getDeviceList().getDeviceInfo(tDeviceKeyView(mfgName, deviceName), index, status);
    if (status.isNotFatal()) {
        copyText(name, found.descriptiveName);
        copyText(resourceName, found.resourceName);
    }
    return status.getCode();
}

int QVDORVAXU_CALL PXISA_PeripheralModule_GetInformation(const char* name, const char* reserved,
                                                         unsigned int property,
                                                         unsigned int* value) {
    tStatus status;
    if (name == nullptr || reserved == nullptr || value == nullptr) {
        QV_SET_STATUS(status, kStatusInvalidParameter);
        return status.getCode();
    }
    const tDeviceInfo found = getDeviceList().getDeviceInfoByName(name, status);
    if (status.isFatal()) {
        return status.getCode();
    }
    // Each property of the header's list, and no other.
    switch (property) {
    case QVDORVAXU_PROPERTY_ATTRIBUTE0:
        *value = found.identity.attribute0;
        break;
    case QVDORVAXU_PROPERTY_BUS:
        *value = found.identity.bus;
        break;
    case QVDORVAXU_PROPERTY_ATTRIBUTE101:
        *value = found.identity.attribute101;
        break;
    case QVDORVAXU_PROPERTY_ATTRIBUTE102:
        *value = found.identity.attribute102;
        break;
    default:
        QV_SET_STATUS(status, kStatusInvalidParameter);
        break;
    }
    return status.getCode();
}

void QVDORVAXU_CALL qvPeripheralModule_UpdateCache(nQVBRIXS100_tStatus* status) {
    if (!isUsableHostRecord(status)) {
        return;
    }
    tHostStatus hostStatus(status);
    refreshDeviceList(getDeviceList(), hostStatus.get());
}

void QVDORVAXU_CALL qvPeripheralModule_GetCount_NoCache(const char* mfgName, const char* deviceName,
                                                        unsigned int* count,
                                                        nQVBRIXS100_tStatus* status) {
    if (!isUsableHostRecord(status)) {
        return;
    }
    tHostStatus hostStatus(status);
    tStatus& work = hostStatus.get();
    if (mfgName == nullptr || deviceName == nullptr || count == nullptr) {
        QV_SET_STATUS(work, kStatusInvalidParameter);
        return;
    }
    const std::uint32_t found = getDeviceList().getCount(tDeviceKeyView(mfgName, deviceName), work);
    if (work.isNotFatal()) {
        *count = found;
    }
}

} // extern "C"
