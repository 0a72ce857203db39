// SPDX-License-Identifier: MIT
// Module records for directory tests.
#ifndef QVDORVAXU_TESTS_UNIT_DEVICERECORDS_H
#define QVDORVAXU_TESTS_UNIT_DEVICERECORDS_H

#include "source/tDeviceInfo.h"

#include <cstdint>
#include <string>

inline nQVDORVAX_1_3::tDeviceInfo makeRecord(const std::string& mfgName,
                                             const std::string& deviceName,
                                             const std::string& descriptiveName,
                                             std::uint8_t bus = 0) {
    nQVDORVAX_1_3::tDeviceInfo record;
    record.setNamePair(mfgName.c_str(), deviceName.c_str());
    record.descriptiveName = descriptiveName;
    record.resourceName = "PXI0::" + std::to_string(bus) + "-0.0::INSTR";
    record.identity.bus = bus;
    return record;
}

#endif
