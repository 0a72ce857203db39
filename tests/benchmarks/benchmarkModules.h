// What the benchmarks' simulated modules are made of: their interface paths
// and the 510-byte UTF-16LE texts their drivers return.
#ifndef QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKMODULES_H
#define QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKMODULES_H

#include <cstddef>
#include <string>

inline std::string modulePath(int index) {
    return "\\\\?\\root#qvsim#" + std::to_string(index) + "#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
}

inline std::string utf16(const std::string& text) {
    std::string bytes(510, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = text[i];
    }
    return bytes;
}

#endif
