// SPDX-License-Identifier: MIT
#include "protons/cruntime/compareFoldedText.h"

namespace {

// Walks both texts in step and returns the difference of the first folded bytes that differ, or 0
// at a shared NUL.
unsigned foldCase(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
}

} // namespace

int compareFoldedText(const char* left, const char* right) noexcept {
    const auto* l = reinterpret_cast<const unsigned char*>(left);
    const auto* r = reinterpret_cast<const unsigned char*>(right);
    for (;; ++l, ++r) {
        const unsigned a = foldCase(*l);
        const unsigned b = foldCase(*r);
        // Unequal lengths stop here too, since a lone NUL differs.
        if (a != b || a == 0) {
            return static_cast<int>(a) - static_cast<int>(b);
        }
    }
}
