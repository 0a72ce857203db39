// SPDX-License-Identifier: MIT
// qvpxie --version: the tool's own version, commit and build id, and those
// of the DLL it loads: its file version and commit (SourceRevision) read
// from its version resource as Windows tools read it, its build id from its
// CodeView record.
#ifndef QVDORVAXU_TOOLS_QVPXIE_VERSIONREPORT_H
#define QVDORVAXU_TOOLS_QVPXIE_VERSIONREPORT_H

#include <string>

namespace nVersionReport {

// True when the arguments ask for the versions: --version, optionally with
// --dll PATH; dll is then the DLL to load (default qvdorvaxu.dll).
bool requested(int argc, char** argv, std::string& dll);

// Prints "qvpxie VERSION, commit COMMIT, build id ID" and "DLL FILEVERSION,
// commit COMMIT, build id ID (PATH)"; false, with a message on standard
// error, when the DLL cannot be loaded or has no FileVersion.
bool print(const std::string& dll);

} // namespace nVersionReport

#endif
