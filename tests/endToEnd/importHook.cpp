// SPDX-License-Identifier: MIT
#include "tests/endToEnd/importHook.h"

#include <cstring>

// Redirects one imported function of a loaded module for as long as the object lives. The
// constructor walks the import descriptors to the named library, ignoring case, and finds the
// function by its exact name. It keeps the address slot and its old value before write() stores
// the replacement, and the destructor writes the old value back. If the module does not import the
// function by name, nothing is changed.
tImportHook::tImportHook(HMODULE module, const char* library, const char* function,
                         void* replacement) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return;
    }
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0) {
            continue;
        }
        // The loader overwrites FirstThunk with addresses, so names come from OriginalFirstThunk;
        // both arrays advance in step.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base +
            (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                slot_ = reinterpret_cast<void**>(&addresses->u1.Function);
                original_ = *slot_;
                write(replacement);
                return;
            }
        }
    }
}

tImportHook::~tImportHook() {
    if (slot_ != nullptr) {
        write(original_);
    }
}

// The slot's page may be read-only, so it is made writable for the store and then given its former
// protection again.
void tImportHook::write(void* value) {
    DWORD protection = 0;
    if (VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection)) {
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }
}
