// SPDX-License-Identifier: MIT
// Replaces one function that a loaded module imports, by rewriting the
// module's import address table, and puts the original back when
// destroyed. A test fixture: the module's code is left as it is.
#ifndef QVDORVAXU_TESTS_ENDTOEND_IMPORTHOOK_H
#define QVDORVAXU_TESTS_ENDTOEND_IMPORTHOOK_H

#include <windows.h>

class tImportHook {
public:
    // module's import of function from library (names compared without
    // regard to case) now calls replacement; original() gives the old one.
    tImportHook(HMODULE module, const char* library, const char* function, void* replacement);
    ~tImportHook();
    tImportHook(const tImportHook&) = delete;
    tImportHook& operator=(const tImportHook&) = delete;

    bool installed() const { return slot_ != nullptr; }
    void* original() const { return original_; }

private:
    void write(void* value);

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

#endif
