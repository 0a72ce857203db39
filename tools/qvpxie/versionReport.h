// SPDX-License-Identifier: MIT
// qvpxie --version: the tool's own version and the file version of the DLL
// it loads, read from the DLL's version resource as Windows tools read it.
#ifndef QVDORVAXU_TOOLS_QVPXIE_VERSIONREPORT_H
#define QVDORVAXU_TOOLS_QVPXIE_VERSIONREPORT_H

#include <string>

namespace nVersionReport {

// True when the arguments ask for the versions: --version, optionally with
// --dll PATH; dll is then the DLL to load (default qvdorvaxu.dll).
bool requested(int argc, char** argv, std::string& dll);

// Prints "qvpxie VERSION" and "DLL FILEVERSION (PATH)"; false, with a message
// on standard error, when the DLL cannot be loaded or has no FileVersion.
bool print(const std::string& dll);

} // namespace nVersionReport

#endif
