// SPDX-License-Identifier: MIT
// A text of any length, always NUL-terminated, with a second one after it
// when it is given one: held in place when both fit in kInlineBytes, else in
// a block of the library's private heap. It keeps a failure mark: a copy
// that cannot get memory leaves the texts as they were and sets the mark,
// which the container rule (protons/status/stlStatus) turns into
// kStatusMemoryFull.
#ifndef QVDORVAXU_QUARKS_TTEXT_H
#define QVDORVAXU_QUARKS_TTEXT_H

#include <cstddef>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tText {
public:
    // The room held in place: the texts and their NULs up to this many bytes
    // need no memory (a device's interface path and description mostly fit).
    static constexpr std::size_t kInlineBytes = 176;

    // Empty; holds no memory.
    tText() noexcept = default;
    ~tText();
    tText(tText&& other) noexcept;
    tText& operator=(tText&& other) noexcept;
    tText(const tText&) = delete;
    tText& operator=(const tText&) = delete;

    // Replaces the text with a copy of `text` up to its NUL (a missing text
    // is taken as empty); returns whether it did. The text must not be this
    // one's own.
    bool assign(const char* text) noexcept;
    // The same with a second text kept after the first one's NUL: c_str()
    // and size() give the first, second() the other.
    bool assign(const char* text, const char* secondText) noexcept;

    const char* c_str() const noexcept { return characters != nullptr ? characters : ""; }
    std::size_t size() const noexcept { return length; }
    const char* second() const noexcept {
        return characters != nullptr ? characters + length + 1 : "";
    }
    bool hasFailed() const noexcept { return failed; }

private:
    // Takes other's texts and mark, which ends empty; this one holds none.
    void take(tText& other) noexcept;
    // Frees the block of a text that is not held in place; holds none.
    void release() noexcept;

    char* characters = nullptr; // inlineCharacters, a block of the heap, or none
    std::size_t length = 0;
    std::size_t stored = 0; // the bytes of both texts and their NULs
    bool failed = false;
    char inlineCharacters[kInlineBytes] = {};
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
