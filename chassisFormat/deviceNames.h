// SPDX-License-Identifier: MIT
// The names by which Windows opens a device instead of a file, in any
// folder and with any extension: "nul.json" and "C:\\data\\aux.txt" are the
// NUL and AUX devices, so that reading one reads nothing and writing one
// writes nothing. The tools refuse them as chassis files.
#ifndef QV_CHASSISFORMAT_DEVICENAMES_H
#define QV_CHASSISFORMAT_DEVICENAMES_H

#include <string>

namespace nDeviceNames {

// The device a path (UTF-8) names, upper case ("NUL", "COM1", "CONIN$"),
// or empty for a file's path. Its last part is a device when what comes
// before the first dot or colon, without trailing spaces, is CON, PRN,
// AUX, NUL, COM0 to COM9, LPT0 to LPT9 (also with the superscripts 1 to 3),
// CONIN$ or CONOUT$, in any letter case; a path in the \\.\ namespace is
// a device as a whole ("\\.\PIPE\x").
std::string deviceNameOf(const std::string& path);

} // namespace nDeviceNames

#endif
