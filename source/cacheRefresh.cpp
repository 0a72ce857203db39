#include "source/cacheRefresh.h"

#include "protons/driver/win32U/tDeviceFinder.h"
#include "source/peripheralModuleClass.h"

#include <list>

namespace nQVDORVAX_1_3 {

using nQVBRIX000::tDevice;
using nQVBRIX000::tDeviceFinder;
using nQVBRIX000::tDeviceProxy;
using nQVBRIX000::tStatus;

tDeviceInfo buildDeviceInfo(tDeviceProxy& proxy, tStatus& status) {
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

void refreshDeviceList(tDeviceList& deviceList, tStatus& status) {
    deviceList.clear(status);
    std::list<tDevice> descriptorList;
    tDeviceFinder().findDevices(nullptr, &kPeripheralModuleInterfaceClass, descriptorList, status);
    for (const tDevice& descriptor : descriptorList) {
        tDeviceProxy proxyHandle(status);
        proxyHandle.open(descriptor, status);
        if (status.isNotFatal()) {
            deviceList.add(buildDeviceInfo(proxyHandle, status), status);
            proxyHandle.close();
        }
    }
}

} // namespace nQVDORVAX_1_3
