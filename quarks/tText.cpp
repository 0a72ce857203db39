// SPDX-License-Identifier: MIT
#include "quarks/tText.h"

#include "platform/platform.h"

#include <cstring>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

tText::~tText() {
    release();
}

tText::tText(tText&& other) noexcept {
    take(other);
}

tText& tText::operator=(tText&& other) noexcept {
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

void tText::take(tText& other) noexcept {
    if (other.characters == other.inlineCharacters) {
        std::memcpy(inlineCharacters, other.inlineCharacters, other.stored);
        characters = inlineCharacters;
    } else {
        characters = other.characters;
    }
    length = other.length;
    stored = other.stored;
    failed = other.failed;
    other.characters = nullptr;
    other.length = 0;
    other.stored = 0;
    other.failed = false;
}

void tText::release() noexcept {
    if (characters != nullptr && characters != inlineCharacters) {
        nPlatform::freePrivate(characters);
    }
    characters = nullptr;
    length = 0;
    stored = 0;
}

bool tText::assign(const char* text) noexcept {
    return assign(text, nullptr);
}

bool tText::assign(const char* text, const char* secondText) noexcept {
    const std::size_t newLength = text != nullptr ? std::strlen(text) : 0;
    const std::size_t secondLength = secondText != nullptr ? std::strlen(secondText) : 0;
    // Both empty: nothing held; c_str() and second() give "".
    const std::size_t bytes = newLength + secondLength == 0 ? 0 : newLength + secondLength + 2;
    char* target = nullptr;
    if (bytes > kInlineBytes) {
        target = static_cast<char*>(nPlatform::allocatePrivate(bytes));
        if (target == nullptr) {
            failed = true;
            return false;
        }
    }
    release();
    if (bytes == 0) {
        return true;
    }
    if (target == nullptr) {
        target = inlineCharacters;
    }
    std::memcpy(target, text != nullptr ? text : "", newLength + 1);
    std::memcpy(target + newLength + 1, secondText != nullptr ? secondText : "", secondLength + 1);
    characters = target;
    length = newLength;
    stored = bytes;
    return true;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
