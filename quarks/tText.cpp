// SPDX-License-Identifier: MIT
#include "quarks/tText.h"

#include "platform/platform.h"

#include <cstring>
#include <utility>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Each non-empty text owns one private-heap block, freed here or when assign replaces it; an empty
// text holds null. Moving hands over the block and the failure mark, leaving the source empty and
// unmarked.
tText::~tText() {
    if (characters != nullptr) {
        nPlatform::freePrivate(characters);
    }
}

tText::tText(tText&& other) noexcept
    : characters(std::exchange(other.characters, nullptr)), length(std::exchange(other.length, 0)),
      failed(std::exchange(other.failed, false)) {}

tText& tText::operator=(tText&& other) noexcept {
    // Going through taken frees the old block on return and keeps self-assignment harmless.
    tText taken(std::move(other));
    std::swap(characters, taken.characters);
    std::swap(length, taken.length);
    std::swap(failed, taken.failed);
    return *this;
}

bool tText::assign(const char* text) noexcept {
    const std::size_t newLength = text != nullptr ? std::strlen(text) : 0;
    char* copy = nullptr;
    if (newLength != 0) {
        copy = static_cast<char*>(nPlatform::allocatePrivate(newLength + 1));
        if (copy == nullptr) {
            failed = true;
            return false;
        }
        // Copying before the old block is freed lets text point into this object's own characters.
        std::memcpy(copy, text, newLength + 1);
    }
    if (characters != nullptr) {
        nPlatform::freePrivate(characters);
    }
    characters = copy;
    length = newLength;
    return true;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
