// SPDX-License-Identifier: MIT
// What the benchmarks' simulated modules are made of: their interface paths,
// the device each sits on and the 510-byte UTF-16LE texts their drivers
// return.
#ifndef QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKMODULES_H
#define QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKMODULES_H

#include "source/peripheralModuleClass.h"
#include "tests/simulatedPlatform/simulatedDevices.h"

#include <cstddef>
#include <string>

inline std::string modulePath(int index) {
    return "\\\\?\\root#qvsim#" + std::to_string(index) + "#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
}

// Adds a device with one enabled module interface at modulePath(index); its
// driver's answers are the caller's to set.
inline void addModule(int index) {
    nSimulation::tSimulatedDevice device;
    device.setupClass = {0x1111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
    device.description = nSimulation::text("Simulated module");
    device.hardwareIds = nSimulation::textList({"QVSIM\\MODULE", "QVSIM\\ANY"});
    device.interfaces.push_back(
        {nQVDORVAX_1_3::kPeripheralModuleInterfaceClass, modulePath(index)});
    nSimulation::addDevice(device);
}

inline std::string utf16(const std::string& text) {
    std::string bytes(510, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = text[i];
    }
    return bytes;
}

#endif
