// SPDX-License-Identifier: MIT
// The refresh: rebuilds the module directory from the modules present.
#ifndef QVDORVAXU_SOURCE_CACHEREFRESH_H
#define QVDORVAXU_SOURCE_CACHEREFRESH_H

#include "protons/driver/win32U/tDeviceProxy.h"
#include "quarks/tStatus.h"
#include "source/tDeviceInfo.h"
#include "source/tDeviceList.h"
#include "source/tDeviceRecords.h"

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
tDeviceInfo buildDeviceInfo(nQVBRIX000::tDeviceProxy& proxy, nQVBRIX000::tStatus& status) noexcept;

// Rebuilds the directory: files one record per module that answers, in the
// order the modules are found, into records of the refresh's own, then
// publishes them whole in place of the directory's (unless a refresh begun
// later has published already). The first error stops all later work; the
// records of the modules before it are published. Readers meanwhile see the
// directory as the last published refresh left it, and refreshes on other
// threads run at the same time. Does nothing when the status holds an error.
void refreshDeviceList(tDeviceList& deviceList, nQVBRIX000::tStatus& status) noexcept;

// A refresh, as above, that also counts its own records of the key, before
// publishing them: no other refresh comes between. The count means nothing
// when the status holds an error afterwards.
std::uint32_t refreshAndCount(tDeviceList& deviceList, const tDeviceKeyView& key,
                              nQVBRIX000::tStatus& status) noexcept;

} // namespace nQVDORVAX_1_3

#endif
