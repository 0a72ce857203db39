// SPDX-License-Identifier: MIT
// A text of at most kMaxLength bytes held in place, always NUL-terminated: a
// plain value that copies without allocating and so cannot fail. Up to 255
// bytes its length takes one byte, so such a text takes kMaxLength + 2.
#ifndef QVDORVAXU_QUARKS_TFIXEDTEXT_H
#define QVDORVAXU_QUARKS_TFIXEDTEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

template <std::size_t kMaxLength>
class tFixedText {
public:
    // Empty.
    constexpr tFixedText() noexcept = default;

    // Replaces the text with the first `count` bytes of `text`, cut to
    // kMaxLength; the text must not hold a NUL among them.
    void assign(const char* text, std::size_t count) noexcept {
        length = static_cast<tLength>(count < kMaxLength ? count : kMaxLength);
        std::memcpy(characters, text, length);
        characters[length] = '\0';
    }
    // Replaces the text with `text` up to its NUL, cut to kMaxLength.
    void assign(const char* text) noexcept {
        std::size_t count = 0;
        while (count < kMaxLength && text[count] != '\0') {
            ++count;
        }
        assign(text, count);
    }

    const char* c_str() const noexcept { return characters; }
    std::size_t size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }

private:
    using tLength = std::conditional_t<kMaxLength <= UINT8_MAX, std::uint8_t, std::size_t>;

    tLength length = 0;
    char characters[kMaxLength + 1] = {};
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
