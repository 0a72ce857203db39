// SPDX-License-Identifier: MIT
// An allocator straight on malloc, for the simulated machine's own
// containers: what the machine stores while serving a call must not go
// through operator new, which tests make fail on purpose, nor count against
// the allocations a test lets succeed.
#ifndef QVDORVAXU_TESTS_RAWALLOCATOR_H
#define QVDORVAXU_TESTS_RAWALLOCATOR_H

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace nSimulation {

template <class T>
class tRawAllocator {
public:
    using value_type = T;

    tRawAllocator() noexcept = default;
    template <class U>
    tRawAllocator(const tRawAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_alloc();
        }
        if (void* block = std::malloc(count == 0 ? 1 : count * sizeof(T))) {
            return static_cast<T*>(block);
        }
        throw std::bad_alloc();
    }

    void deallocate(T* block, std::size_t) noexcept { std::free(block); }
};

template <class T, class U>
bool operator==(const tRawAllocator<T>&, const tRawAllocator<U>&) noexcept {
    return true;
}

template <class T, class U>
bool operator!=(const tRawAllocator<T>&, const tRawAllocator<U>&) noexcept {
    return false;
}

using tRawText = std::basic_string<char, std::char_traits<char>, tRawAllocator<char>>;

} // namespace nSimulation

#endif
