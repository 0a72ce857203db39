#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes THIRD-PARTY-NOTICES.txt from the build machine's license texts.

Each component that tools/release/components.txt names gets a section
"Component: NAME" with the copyright statements and license texts that the
build machine's Debian packages carry for it: the stanzas of mingw-w64's
machine-readable copyright file (/usr/share/doc/mingw-w64-common/copyright)
for the runtime's parts, and for GCC's runtime libraries the statement and
the GCC Runtime Library Exception of gcc-mingw-w64's copyright file and the
GPL version 3 (/usr/share/common-licenses/GPL-3). Run it again when the tool
chain changes, and commit the result.

usage: writeNotices.py OUTPUT
"""
import re
import sys

MINGW = "/usr/share/doc/mingw-w64-common/copyright"
GCC = "/usr/share/doc/gcc-mingw-w64-base/copyright"
GPL3 = "/usr/share/common-licenses/GPL-3"

# The parts of mingw-w64's source tree each component is built from.
MINGW_PARTS = {
    "MinGW-w64 runtime": lambda f: f == "*" or (f.startswith("mingw-w64-crt/")
                                               and not f.startswith("mingw-w64-crt/gdtoa/")),
    "gdtoa": lambda f: f.startswith("mingw-w64-crt/gdtoa/"),
    "winpthreads": lambda f: f.startswith("mingw-w64-libraries/winpthreads/")
    and not f.startswith("mingw-w64-libraries/winpthreads/tests_pthread/"),
}


def paragraphs(path):
    """The paragraphs of a machine-readable copyright file, as dicts of
    fields; a field's continuation lines are kept as they are."""
    with open(path, encoding="utf-8") as text:
        blocks = re.split(r"\n\s*\n", text.read())
    result = []
    for block in blocks:
        fields, name = {}, None
        for line in block.splitlines():
            field = re.match(r"^([A-Za-z-]+):\s?(.*)$", line)
            if field and not line.startswith((" ", "\t")):
                name = field.group(1)
                fields[name] = field.group(2)
            elif name:
                fields[name] += "\n" + line
        if fields:
            result.append(fields)
    return result


def mingwSection(component, stanzas, texts):
    lines = []
    for stanza in stanzas:
        files = stanza["Files"].split()
        if not any(MINGW_PARTS[component](f) for f in files):
            continue
        license = stanza["License"].split("\n", 1)
        name = license[0].strip()
        lines.append("Files: " + "\n       ".join(files))
        lines.append("Copyright: " + stanza["Copyright"])
        lines.append("License: " + name)
        body = license[1] if len(license) > 1 else "\n .\n".join(
            texts.get(part, "") for part in re.split(r" and | or ", name))
        lines.append(body.replace("\n .\n", "\n\n").replace("\n .", "\n"))
        lines.append("")
    return "\n".join(lines)


def between(text, start, end):
    first = text.index(start)
    return text[first:text.index(end, first) + len(end)]


def main():
    if len(sys.argv) != 2:
        print("usage: writeNotices.py OUTPUT", file=sys.stderr)
        return 2
    sys.path.insert(0, sys.path[0])
    from linkedComponents import readRules
    named = []
    for name, license, package, linked, _ in readRules():
        if name not in [n for n, _, _ in named]:
            named.append((name, license, f"{linked} of the Debian package {package}"))
    stanzas = [p for p in paragraphs(MINGW) if "Files" in p]
    texts = {p["License"].split("\n", 1)[0].strip(): p["License"].split("\n", 1)[1]
             for p in paragraphs(MINGW) if "Files" not in p and "License" in p
             and "\n" in p["License"]}
    gcc = open(GCC, encoding="utf-8").read()
    gccTerms = between(gcc, "GCC is Copyright (C)", " - libvtv") + "\n\n" + \
        between(gcc, "GCC RUNTIME LIBRARY EXCEPTION", "requirements of the license of GCC.")

    out = ["Third-party notices for qvdorvaxu", "",
           "qvdorvaxu's own code is under the MIT license (LICENSE). The DLLs,",
           "programs and the driver of the package are linked by MinGW-w64's GCC and",
           "carry, linked statically, code of the components below, each under its",
           "own license, whose notices follow. Which component's code a file holds is",
           "listed in the package's bill of materials (qvdorvaxu.spdx.json).",
           "The texts are those of the build machine's Debian packages",
           "(/usr/share/doc/*/copyright, /usr/share/common-licenses/GPL-3).", ""]
    gccNamed = None
    for name, license, linked in named:
        out += ["=" * 78, f"Component: {name}", f"License: {license}",
                f"Linked from: {linked}", "=" * 78, ""]
        if name in MINGW_PARTS:
            out.append("From mingw-w64 (copyright file of Debian's mingw-w64 packages):\n")
            out.append(mingwSection(name, stanzas, texts))
        elif gccNamed:
            out.append(f"Part of GCC: the terms given for {gccNamed} above.\n")
        else:
            gccNamed = name
            out.append("From GCC (copyright file of Debian's gcc-mingw-w64 packages):\n")
            out.append(gccTerms + "\n")
            out.append("The GNU General Public License, version 3, follows at the end of "
                       "this file.\n")
    out += ["=" * 78, "GNU GENERAL PUBLIC LICENSE, version 3 (/usr/share/common-licenses/GPL-3)",
            "=" * 78, "", open(GPL3, encoding="utf-8").read()]
    with open(sys.argv[1], "w", encoding="utf-8") as output:
        output.write("\n".join(out).rstrip("\n") + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
