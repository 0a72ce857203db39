// SPDX-License-Identifier: MIT
#include "chassisFormat/closestName.h"

#include <algorithm>

namespace nChassis {

std::size_t editDistance(const std::u32string& from, const std::u32string& to) {
    // distances[i][j]: from's first i characters to to's first j.
    const std::size_t width = to.size() + 1;
    std::vector<std::size_t> distances((from.size() + 1) * width);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return distances[i * width + j];
    };
    for (std::size_t i = 0; i <= from.size(); ++i) {
        for (std::size_t j = 0; j <= to.size(); ++j) {
            if (i == 0 || j == 0) {
                at(i, j) = i + j;
                continue;
            }
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                                 at(i - 1, j - 1) + (from[i - 1] == to[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(from.size(), to.size());
}

std::string closestName(const std::string& name, const std::vector<std::string>& known) {
    const auto folded = [](const std::string& text) {
        std::u32string characters;
        for (const char c : text) {
            characters += static_cast<char32_t>(
                c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<unsigned char>(c));
        }
        return characters;
    };
    std::string closest;
    std::size_t fewest = std::min<std::size_t>(3, std::max<std::size_t>(1, name.size() / 3)) + 1;
    for (const std::string& candidate : known) {
        const std::size_t distance = editDistance(folded(name), folded(candidate));
        if (distance < fewest) {
            closest = candidate;
            fewest = distance;
        }
    }
    return closest;
}

} // namespace nChassis
