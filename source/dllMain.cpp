// SPDX-License-Identifier: MIT
// The library's entry point on Windows: hands the loader's reason code to
// the attach and detach handler. Declared with plain types so this file
// needs no system header.
#include "source/libraryLifetime.h"

// The C++ runtime linked into the DLL allocates an emergency buffer for
// exceptions when the DLL is loaded and never frees it on its own; this
// libstdc++ function gives it back.
namespace __gnu_cxx {
void __freeres();
} // namespace __gnu_cxx

extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
    static_cast<void>(module);
    static_cast<void>(reserved);
    const bool handled = nQVDORVAX_1_3::handleLoaderCall(static_cast<std::uint32_t>(reason));
    if (reason == nQVDORVAX_1_3::kProcessDetach) {
        // Nothing of the library runs after its detach: a FreeLibrary and
        // LoadLibrary cycle must leave no memory behind.
        __gnu_cxx::__freeres();
    }
    return handled ? 1 : 0;
}
