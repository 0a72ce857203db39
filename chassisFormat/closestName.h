// SPDX-License-Identifier: MIT
// Which of a few known names a mistyped one most likely meant, for the
// "did you mean" of messages.
#ifndef QV_CHASSISFORMAT_CLOSESTNAME_H
#define QV_CHASSISFORMAT_CLOSESTNAME_H

#include <cstddef>
#include <string>
#include <vector>

namespace nChassis {

// Characters to change, add, remove or swap with their neighbour to turn
// one text into the other.
std::size_t editDistance(const std::u32string& from, const std::u32string& to);

// The known name fewest edits from name (letter case of A to Z ignored),
// when it is near enough to be a slip: at most a third of its length and
// at most 3 edits away; empty otherwise.
std::string closestName(const std::string& name, const std::vector<std::string>& known);

} // namespace nChassis

#endif
