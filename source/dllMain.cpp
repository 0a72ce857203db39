// SPDX-License-Identifier: MIT
// The library's entry point on Windows. The DLL links no C runtime: this is
// all it does before and after the attach and detach handler, which gets
// the loader's reason code. On attach it runs the image's static
// constructors (the list lld puts between __CTOR_LIST__'s markers, run last
// to first as GCC's runtime does); there is no list of exit functions, and
// no static object of the DLL has a destructor to run (a static destructor
// would fail to link: there is no atexit). Declared with plain types so
// this file needs no system header.
#include "source/libraryLifetime.h"

#include <cstddef>

extern "C" {
using tConstructor = void (*)();
// [-1, the constructors..., null], made by the linker.
extern tConstructor __CTOR_LIST__[];

int __stdcall DllMainCRTStartup(void* module, unsigned long reason, void* reserved);
}

namespace {

void runConstructors() noexcept {
    std::size_t count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) {
        ++count;
    }
    for (std::size_t i = count; i >= 1; --i) {
        __CTOR_LIST__[i]();
    }
}

} // namespace

// Not protected: it runs before the stack guard has its value.
__attribute__((no_stack_protector)) int __stdcall DllMainCRTStartup(void* module,
                                                                    unsigned long reason,
                                                                    void* reserved) {
    static_cast<void>(module);
    static_cast<void>(reserved);
    const auto code = static_cast<std::uint32_t>(reason);
    if (code == nQVDORVAX_1_3::kProcessAttach) {
        runConstructors();
    }
    return nQVDORVAX_1_3::handleLoaderCall(code) ? 1 : 0;
}
