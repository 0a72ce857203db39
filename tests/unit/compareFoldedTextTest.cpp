// SPDX-License-Identifier: MIT
#include "protons/cruntime/compareFoldedText.h"

#include <gtest/gtest.h>

namespace {
int sign(int value) {
    return (value > 0) - (value < 0);
}
} // namespace

TEST(CompareFoldedText, foldsOnlyAtoZAndStopsAtNul) {
    struct tCase {
        const char* left;
        const char* right;
        int order;
    };
    const tCase cases[] = {
        {"ACME", "acme", 0},  {"X-1", "x-1", 0},  {"", "", 0},   {"a", "", 1},
        {"abc", "abd", -1},   {"ABC", "abd", -1}, {"Z", "a", 1}, // z after a once folded
        {"[", "a", -1},       // '[' (0x5B) sorts before 'a' (0x61): A-Z folded, nothing else
        {"_", "A", -1},       // '_' (0x5F) before 'a'
        {"\xC4", "\xE4", -1}, // bytes above 0x7F are not folded
        {"\xE4", "a", 1},     // and compare as unsigned
        {"ab\0cd", "AB", 0},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(sign(compareFoldedText(c.left, c.right)), c.order) << c.left << " / " << c.right;
        EXPECT_EQ(sign(compareFoldedText(c.right, c.left)), -c.order) << c.right << " / " << c.left;
    }
}
