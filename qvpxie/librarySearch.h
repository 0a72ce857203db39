// SPDX-License-Identifier: MIT
// Where qvpxie looks for the DLL. Windows' default search order reaches the
// current directory and PATH when a DLL is not beside the program, so that
// a qvdorvaxu.dll dropped into the folder a user runs from would be loaded.
// qvpxie searches only its own folder and System32 instead.
#ifndef QVDORVAXU_QVPXIE_LIBRARYSEARCH_H
#define QVDORVAXU_QVPXIE_LIBRARYSEARCH_H

#include <string>

#include <windows.h>

namespace nLibrarySearch {

// Restricts every later DLL search of the process, the DLL's own imports
// among them, to the program's folder and System32
// (SetDefaultDllDirectories); false, with the reason, when the system
// cannot.
bool restrictSearch(std::string& reason);

// Loads the DLL that --dll TEXT (UTF-8) names: a name without a folder as it
// is (found beside the program, or in System32), a path made full from the
// current directory, as a path on the command line means. Null, with the
// system's error number left for GetLastError, when it cannot be loaded.
HMODULE load(const std::string& dll);

} // namespace nLibrarySearch

#endif
