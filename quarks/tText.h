// SPDX-License-Identifier: MIT
// A text of any length on the library's private heap, always NUL-terminated,
// with a second one after it in the same block when it is given one, that
// keeps a failure mark: a copy that cannot get memory leaves the texts as
// they were and sets the mark, which the container rule
// (protons/status/stlStatus) turns into kStatusMemoryFull.
#ifndef QVDORVAXU_QUARKS_TTEXT_H
#define QVDORVAXU_QUARKS_TTEXT_H

#include <cstddef>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class tText {
public:
    // Empty; holds no memory.
    tText() noexcept = default;
    ~tText();
    tText(tText&& other) noexcept;
    tText& operator=(tText&& other) noexcept;
    tText(const tText&) = delete;
    tText& operator=(const tText&) = delete;

    // Replaces the text with a copy of `text` up to its NUL (a missing text
    // is taken as empty, which needs no memory); returns whether it did.
    bool assign(const char* text) noexcept;
    // The same with a second text kept after the first one's NUL, in the same
    // block: c_str() and size() give the first, second() the other.
    bool assign(const char* text, const char* secondText) noexcept;

    const char* c_str() const noexcept { return characters != nullptr ? characters : ""; }
    std::size_t size() const noexcept { return length; }
    const char* second() const noexcept {
        return characters != nullptr ? characters + length + 1 : "";
    }
    bool hasFailed() const noexcept { return failed; }

private:
    char* characters = nullptr;
    std::size_t length = 0;
    bool failed = false;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
