// SPDX-License-Identifier: MIT
// qvpxie --version: the tool's own version and the file version of the DLL
// it loads, read from the DLL's version resource as Windows tools read it.
#ifndef QVDORVAXU_TOOLS_QVPXIE_VERSIONREPORT_H
#define QVDORVAXU_TOOLS_QVPXIE_VERSIONREPORT_H

#include <string>

namespace nVersionReport {

// Prints "qvpxie VERSION" and "DLL FILEVERSION (PATH)", or with json one
// JSON object; false, with a message on standard error (and with json the
// JSON object of exit code 3), when the DLL cannot be loaded or has no
// FileVersion.
bool print(const std::string& dll, bool json);

} // namespace nVersionReport

#endif
