// SPDX-License-Identifier: MIT
// Module records for directory tests, and their way into a directory.
#ifndef QVDORVAXU_TESTS_UNIT_DEVICERECORDS_H
#define QVDORVAXU_TESTS_UNIT_DEVICERECORDS_H

#include "source/tDeviceInfo.h"
#include "source/tDeviceList.h"
#include "source/tDeviceRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

inline nQVDORVAX_1_3::tDeviceInfo makeRecord(const std::string& mfgName,
                                             const std::string& deviceName,
                                             const std::string& descriptiveName,
                                             std::uint8_t bus = 0) {
    nQVDORVAX_1_3::tDeviceInfo record;
    record.setNamePair(mfgName.c_str(), deviceName.c_str());
    record.descriptiveName.assign(descriptiveName.c_str());
    record.resourceName.assign(("PXI0::" + std::to_string(bus) + "-0.0::INSTR").c_str());
    record.identity.bus = bus;
    return record;
}

// Files the records in this order and publishes them in place of the
// directory's, as a refresh does.
inline void publishRecords(nQVDORVAX_1_3::tDeviceList& list,
                           std::initializer_list<nQVDORVAX_1_3::tDeviceInfo> records) {
    nQVDORVAX_1_3::nQVBRIX000::tStatus status;
    nQVDORVAX_1_3::tDeviceRecords built;
    for (const nQVDORVAX_1_3::tDeviceInfo& record : records) {
        built.file(record, status);
    }
    list.publish(std::move(built), list.beginScan(), status);
    EXPECT_TRUE(status.isSuccess());
}

#endif
