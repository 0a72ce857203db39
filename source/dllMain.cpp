// SPDX-License-Identifier: MIT
// The library's entry point on Windows: hands the loader's reason code to
// the attach and detach handler. Declared with plain types so this file
// needs no system header.
#include "source/libraryLifetime.h"

extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
    static_cast<void>(module);
    static_cast<void>(reserved);
    return nQVDORVAX_1_3::handleLoaderCall(static_cast<std::uint32_t>(reason)) ? 1 : 0;
}
