// SPDX-License-Identifier: MIT
#include "quarks/tText.h"

#include "platform/platform.h"

#include <cstring>
#include <utility>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

tText::~tText() {
    if (characters != nullptr) {
        nPlatform::freePrivate(characters);
    }
}

tText::tText(tText&& other) noexcept
    : characters(std::exchange(other.characters, nullptr)), length(std::exchange(other.length, 0)),
      failed(std::exchange(other.failed, false)) {}

tText& tText::operator=(tText&& other) noexcept {
    tText taken(std::move(other));
    std::swap(characters, taken.characters);
    std::swap(length, taken.length);
    std::swap(failed, taken.failed);
    return *this;
}

bool tText::assign(const char* text) noexcept {
    return assign(text, nullptr);
}

bool tText::assign(const char* text, const char* secondText) noexcept {
    const std::size_t newLength = text != nullptr ? std::strlen(text) : 0;
    const std::size_t secondLength = secondText != nullptr ? std::strlen(secondText) : 0;
    char* copy = nullptr;
    // Both empty: no block; c_str() and second() give "".
    if (newLength != 0 || secondLength != 0) {
        copy = static_cast<char*>(nPlatform::allocatePrivate(newLength + secondLength + 2));
        if (copy == nullptr) {
            failed = true;
            return false;
        }
        std::memcpy(copy, text != nullptr ? text : "", newLength + 1);
        std::memcpy(copy + newLength + 1, secondText != nullptr ? secondText : "",
                    secondLength + 1);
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
