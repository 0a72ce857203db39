// SPDX-License-Identifier: MIT
// A growable array on the library's private heap that keeps a failure mark:
// an operation that cannot get memory changes nothing and sets the mark,
// which the container rule (protons/status/stlStatus) turns into
// kStatusMemoryFull.
#ifndef QVDORVAXU_QUARKS_TARRAY_H
#define QVDORVAXU_QUARKS_TARRAY_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

template <class tElement>
class tArray {
    static_assert(std::is_nothrow_move_constructible<tElement>::value,
                  "elements move to a larger block without failing");
    static_assert(alignof(tElement) <= 8, "the heap's blocks are aligned to 8 bytes");

public:
    tArray() noexcept = default;
    ~tArray() { clear(); }
    tArray(tArray&& other) noexcept { swap(other); }
    tArray& operator=(tArray&& other) noexcept {
        tArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    tArray(const tArray&) = delete;
    tArray& operator=(const tArray&) = delete;

    void swap(tArray& other) noexcept {
        std::swap(elements, other.elements);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        std::swap(failed, other.failed);
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    tElement* begin() noexcept { return elements; }
    tElement* end() noexcept { return elements + count; }
    const tElement* begin() const noexcept { return elements; }
    const tElement* end() const noexcept { return elements + count; }
    tElement& operator[](std::size_t index) noexcept { return elements[index]; }
    const tElement& operator[](std::size_t index) const noexcept { return elements[index]; }

    // Set once an operation could not get memory, until clear().
    bool hasFailed() const noexcept { return failed; }

    // Makes room for `total` elements in all, so that appending up to that
    // many allocates nothing. A larger block is at least twice the old one.
    // Returns false, with the mark set, when no block can be had.
    bool reserve(std::size_t total) noexcept {
        if (total <= capacity) {
            return true;
        }
        const std::size_t doubled = capacity <= kMostElements / 2 ? 2 * capacity : kMostElements;
        const std::size_t larger = total > doubled ? total : doubled;
        void* block = total <= kMostElements ? nPlatform::allocatePrivate(larger * sizeof(tElement))
                                             : nullptr;
        if (block == nullptr) {
            failed = true;
            return false;
        }
        auto* moved = static_cast<tElement*>(block);
        for (std::size_t i = 0; i < count; ++i) {
            new (moved + i) tElement(std::move(elements[i]));
            elements[i].~tElement();
        }
        if (elements != nullptr) {
            nPlatform::freePrivate(elements);
        }
        elements = moved;
        capacity = larger;
        return true;
    }

    // Appends the element; without room, and no memory for more, appends
    // nothing and returns false, with the mark set. The first block an append
    // makes has room for kFirstRoom elements.
    bool append(tElement element) noexcept {
        if (count == capacity && !reserve(capacity == 0 ? kFirstRoom : count + 1)) {
            return false;
        }
        new (elements + count) tElement(std::move(element));
        ++count;
        return true;
    }

    // Destroys the elements and frees the block; the mark is cleared.
    void clear() noexcept {
        for (std::size_t i = 0; i < count; ++i) {
            elements[i].~tElement();
        }
        if (elements != nullptr) {
            nPlatform::freePrivate(elements);
        }
        elements = nullptr;
        count = 0;
        capacity = 0;
        failed = false;
    }

    static constexpr std::size_t kFirstRoom = 16;

private:
    static constexpr std::size_t kMostElements = SIZE_MAX / sizeof(tElement);

    tElement* elements = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
    bool failed = false;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
