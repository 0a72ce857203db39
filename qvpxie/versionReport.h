// SPDX-License-Identifier: MIT
// qvpxie --version: the tool's own version, commit and build id, and those
// of the DLL it loads: its file version and commit (SourceRevision) read
// from its version resource as Windows tools read it, its build id from its
// CodeView record.
#ifndef QVDORVAXU_QVPXIE_VERSIONREPORT_H
#define QVDORVAXU_QVPXIE_VERSIONREPORT_H

#include <string>

#include <windows.h>

namespace nVersionReport {

// The path, file version and commit ("unknown" without one) of a loaded
// DLL; false with the reason (after the DLL's name, with the system's text
// for the error) when it has no file version or System32's version.dll
// cannot be loaded.
bool libraryVersion(HMODULE library, std::string& path, std::string& version, std::string& commit,
                    std::string& reason);

// Prints "qvpxie VERSION, commit COMMIT, build id ID" and "DLL FILEVERSION,
// commit COMMIT, build id ID (PATH)", or with json one JSON object; false,
// with a message on standard error (and with json the JSON object of exit
// code 3), when the DLL cannot be loaded or has no FileVersion.
bool print(const std::string& dll, bool json);

} // namespace nVersionReport

#endif
