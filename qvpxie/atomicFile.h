// SPDX-License-Identifier: MIT
// A file that readers see whole or not at all: written beside itself under
// another name, flushed, then renamed over the old one in one step, as the
// Windows exporter's textfile collector needs its .prom files.
#ifndef QVDORVAXU_QVPXIE_ATOMICFILE_H
#define QVDORVAXU_QVPXIE_ATOMICFILE_H

#include <string>

// Replaces the file at path (UTF-8) by text. The temporary file is
// PATH.<process id>.tmp, in the same folder, so that the rename stays on
// one volume and no other process's write meets it; its name does not end
// in .prom, so the collector never reads it. False with the reason (the
// file, the step and the system's error) when it fails; the old file is
// then left as it was, and the temporary one removed.
bool replaceFile(const std::string& path, const std::string& text, std::string& reason);

#endif
