// SPDX-License-Identifier: MIT
// Lists the present devices that offer an interface of a class, through the
// device-installation interface, as device descriptors.
#ifndef QVDORVAXU_PROTONS_DRIVER_WIN32U_TDEVICEFINDER_H
#define QVDORVAXU_PROTONS_DRIVER_WIN32U_TDEVICEFINDER_H

#include "quarks/tArray.h"
#include "quarks/tDevice.h"
#include "quarks/tGUID.h"
#include "quarks/tStatus.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tDeviceFinder {
public:
    // Appends one descriptor per present interface of the class to devices,
    // pairing the n-th device of the set with its n-th interface. With a
    // description filter only devices of exactly that description are taken.
    // The null GUID searches every setup class of the present devices. Does
    // nothing when the status holds an error; when it sets one after the set
    // was opened, devices ends empty.
    void findDevices(const char* descriptionFilter, const nQVBRIXS100_tGUID* interfaceGuid,
                     tArray<tDevice>& devices, tStatus& status) noexcept;

private:
    void findInAllClasses(const char* descriptionFilter, tArray<tDevice>& devices,
                          tStatus& status) noexcept;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
