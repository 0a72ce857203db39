// The refresh: rebuilds the module directory from the modules present.
#ifndef QVDORVAXU_SOURCE_CACHEREFRESH_H
#define QVDORVAXU_SOURCE_CACHEREFRESH_H

#include "protons/driver/win32U/tDeviceProxy.h"
#include "quarks/tStatus.h"
#include "source/tDeviceInfo.h"
#include "source/tDeviceList.h"

#include <cstdint>

namespace nQVDORVAX_1_3 {

// Control requests of the module drivers: device type FILE_DEVICE_UNKNOWN,
// functions 0x800 to 0x802, METHOD_BUFFERED, FILE_READ_ACCESS; no input.
constexpr std::uint32_t controlCode(std::uint32_t function) {
    return (0x22u << 16) | (1u << 14) | (function << 2) | 0u;
}
constexpr std::uint32_t kRequestIdentity = controlCode(0x800);   // 24-byte identity record
constexpr std::uint32_t kRequestMfgName = controlCode(0x801);    // 510-byte UTF-16LE text
constexpr std::uint32_t kRequestDeviceName = controlCode(0x802); // 510-byte UTF-16LE text
static_assert(kRequestIdentity == 0x226000 && kRequestMfgName == 0x226004 &&
                  kRequestDeviceName == 0x226008,
              "control codes");

// Asks an opened module the three requests, always in this order, and forms
// the record's texts once all three succeeded. Returns the record also when
// the status holds an error.
tDeviceInfo buildDeviceInfo(nQVBRIX000::tDeviceProxy& proxy, nQVBRIX000::tStatus& status);

// Empties the directory, then files one record per module that answers, in
// the order the modules are found. The first error stops all later work; the
// directory keeps the records of the modules before it.
void refreshDeviceList(tDeviceList& deviceList, nQVBRIX000::tStatus& status);

} // namespace nQVDORVAX_1_3

#endif
