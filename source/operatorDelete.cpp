// SPDX-License-Identifier: MIT
// The DLL links no C++ runtime library. Its classes with a virtual
// destructor (the trace and its destinations) still get a deleting
// destructor that names operator delete, although the library makes no
// object with new (there is no operator new to link) and so never calls it.
// These stand in for the runtime's: a call would be a fault of the library.
#include "quarks/debugOutput.h"

#include <cstddef>
#include <new>

// There is deliberately no operator new beside them: a new must fail to link.
// NOLINTNEXTLINE(cert-dcl54-cpp,misc-new-delete-overloads)
void operator delete(void* object) noexcept {
    static_cast<void>(object);
    nQVBRIXS100_debugException("operator delete called in a library that uses no new\n");
}

// NOLINTNEXTLINE(cert-dcl54-cpp,misc-new-delete-overloads)
void operator delete(void* object, std::size_t size) noexcept {
    static_cast<void>(size);
    operator delete(object);
}

// The forms for over-aligned classes, which clang names where the default
// alignment of new is smaller than a class's (x86).
// NOLINTNEXTLINE(cert-dcl54-cpp,misc-new-delete-overloads)
void operator delete(void* object, std::align_val_t alignment) noexcept {
    static_cast<void>(alignment);
    operator delete(object);
}

// NOLINTNEXTLINE(cert-dcl54-cpp,misc-new-delete-overloads)
void operator delete(void* object, std::size_t size, std::align_val_t alignment) noexcept {
    static_cast<void>(size);
    static_cast<void>(alignment);
    operator delete(object);
}
