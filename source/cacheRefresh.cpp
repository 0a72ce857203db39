// SPDX-License-Identifier: MIT
#include "source/cacheRefresh.h"

#include "protons/driver/win32U/tDeviceFinder.h"
#include "protons/status/stlStatus.h"
#include "source/peripheralModuleClass.h"

#include <utility>

namespace nQVDORVAX_1_3 {

using nQVBRIX000::checkContainer;
using nQVBRIX000::tArray;
using nQVBRIX000::tDevice;
using nQVBRIX000::tDeviceFinder;
using nQVBRIX000::tDeviceProxy;
using nQVBRIX000::tStatus;

tDeviceInfo buildDeviceInfo(tDeviceProxy& proxy, tStatus& status) noexcept {
    tDeviceInfo query;
    // Zero-filled: a text the driver leaves shorter stays NUL-ended.
    char16_t wMfgName[kNameTextUnits] = {};
    char16_t wDeviceName[kNameTextUnits] = {};
    proxy.deviceControl(kRequestIdentity, nullptr, 0, &query.identity, sizeof query.identity,
                        status);
    proxy.deviceControl(kRequestMfgName, nullptr, 0, wMfgName, sizeof wMfgName, status);
    proxy.deviceControl(kRequestDeviceName, nullptr, 0, wDeviceName, sizeof wDeviceName, status);
    if (status.isNotFatal()) {
        query.setNamePair(wMfgName, wDeviceName);
        query.buildDescriptiveName(status);
        query.buildResourceName(status);
    }
    return query;
}

namespace {

// Files a record per module that answers into `built`, which first gets
// room for every module found and their names: filing then needs no memory
// unless the names are longer than the room made for them, and a refresh
// without that room files nothing. The descriptors get room for `expected`
// modules first, so that a chassis as large as the last scan's fills it
// without growing it.
void scanModules(tDeviceRecords& built, std::size_t expected, tStatus& status) noexcept {
    tArray<tDevice> descriptorList;
    if (!descriptorList.reserve(expected)) {
        checkContainer(descriptorList, status);
        return;
    }
    tDeviceFinder().findDevices(nullptr, &kPeripheralModuleInterfaceClass, descriptorList, status);
    built.reserve(descriptorList.size(), status);
    for (const tDevice& descriptor : descriptorList) {
        tDeviceProxy proxyHandle(status);
        proxyHandle.open(descriptor, status);
        if (status.isNotFatal()) {
            const tDeviceInfo record = buildDeviceInfo(proxyHandle, status);
            built.file(record, status);
            proxyHandle.close();
        }
    }
}

// Scans, lets `fromScan` read the scan's records, then publishes them. The
// records they replace are freed on the way out, after the lock.
template <class tFromScan>
void refresh(tDeviceList& deviceList, tStatus& status, tFromScan&& fromScan) noexcept {
    if (status.isFatal()) {
        return;
    }
    const std::uint64_t scan = deviceList.beginScan();
    tDeviceRecords built;
    scanModules(built, deviceList.publishedSize(), status);
    fromScan(static_cast<const tDeviceRecords&>(built));
    const tDeviceRecords replaced = deviceList.publish(std::move(built), scan, status);
}

} // namespace

void refreshDeviceList(tDeviceList& deviceList, tStatus& status) noexcept {
    refresh(deviceList, status, [](const tDeviceRecords&) {});
}

std::uint32_t refreshAndCount(tDeviceList& deviceList, const tDeviceKeyView& key,
                              tStatus& status) noexcept {
    std::uint32_t count = 0;
    refresh(deviceList, status, [&](const tDeviceRecords& built) { count = built.count(key); });
    return count;
}

} // namespace nQVDORVAX_1_3
