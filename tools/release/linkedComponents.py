#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What is linked into each shipped binary, by component.

Reads the module list of each binary's PDB (NAME.pdb beside it, written by
lld, cmake/qvDebugInfo.cmake), with llvm-pdbutil: every object file the
linker loaded and every archive member it took, each with the archive's
path (lld's own link map names a member without its archive). A file of the
build tree, which the PDB names under the fixed folder C:\qvdorvaxu
(/pdbsourcepath), is the project's own; every other file is given a
component by the rules of components.txt,
from the build machine's package that holds it (dpkg -S), its real path
and, where it carries debug information, the source it was compiled from;
the package's version is the component's.

usage: linkedComponents.py [--notices FILE] --source DIR PDB...
  prints each binary's components with their packages and versions;
  --notices FILE: fails when a linked component is not named in FILE by a
  line "Component: NAME", or a linked file matches no rule.
Exit codes: 0 all is named, 1 something linked is not, 2 wrong usage.
"""
import argparse
import fnmatch
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def readRules(path=os.path.join(HERE, "components.txt")):
    """The rules: (name, license, package, linked file, source) patterns."""
    rules = []
    with open(path, encoding="utf-8") as text:
        for line in text:
            if line.strip() and not line.startswith("#"):
                rules.append(tuple(field.strip() for field in line.split(" | ")))
    return rules


OWN_FOLDER = "C:\\qvdorvaxu\\"


def linkedFiles(pdbPath):
    """The files a PDB's module list names: (path, member or None), the
    project's own left out."""
    dump = subprocess.run(["llvm-pdbutil-16", "dump", "--modules", pdbPath],
                          capture_output=True, text=True, errors="replace", check=True)
    files, module = [], None
    for line in dump.stdout.splitlines():
        found = re.match(r"\s*Mod \d+ \| `(.*)`:", line)
        if found:
            module = found.group(1)
            continue
        found = re.match(r"\s*Obj: `(.*)`:", line)
        if not found or module is None:
            continue
        path, name, module = found.group(1), module, None
        if not path or path.startswith(OWN_FOLDER):
            continue  # the linker's own module, or the project's
        files.append((path, None if name == path else name))
    return files


_sources = {}


def compiledFrom(archive, member):
    """The source an archive member was compiled from, by its debug
    information; "" when it has none."""
    if archive not in _sources:
        names = {}
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "--dwarf=info", "--dwarf-depth=1",
                               archive], capture_output=True, text=True, errors="replace")
        current = None
        for line in dump.stdout.splitlines():
            header = re.match(r"^(\S+):\s+file format ", line)
            if header:
                current = header.group(1)
                continue
            name = re.search(r"DW_AT_name\s*:.*?:?\s(\S+)$", line)
            if current and name and current not in names:
                names[current] = name.group(1)
        _sources[archive] = names
    return _sources[archive].get(member, "")


def packages(paths):
    """The Debian package of each path, by dpkg -S; those of no package are
    left out."""
    if not paths:
        return {}
    found = subprocess.run(["dpkg", "-S"] + sorted(paths), capture_output=True, text=True)
    owners = {}
    for line in found.stdout.splitlines():
        package, _, path = line.partition(": ")
        owners[path] = package.split(":")[0]
    return owners


def versions(names):
    """Each package's version (dpkg-query)."""
    found = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n"] + sorted(names),
                           capture_output=True, text=True)
    return dict(line.split(" ", 1) for line in found.stdout.splitlines())


def upstreamVersion(version):
    """A Debian version without its epoch and Debian revision."""
    return version.split(":", 1)[-1].split("-", 1)[0]


def inventory(maps, sourceDir):
    """{link map: {component: [(package, version)]}} of the third-party
    components linked into each binary, and the linked files no rule names."""
    rules = readRules()
    linked = {}
    own = os.path.realpath(sourceDir) + os.sep
    for mapPath in maps:
        files = []
        for path, member in linkedFiles(mapPath):
            real = os.path.realpath(path)
            if not real.startswith(own):
                files.append((real, member))
        linked[mapPath] = files
    owners = packages({real for files in linked.values() for real, _ in files})
    known = versions(set(owners.values()))
    result, unnamed = {}, []
    for binary, files in linked.items():
        found = result.setdefault(binary, {})
        for real, member in files:
            name = f"{real}({member})" if member else real
            source = compiledFrom(real, member) if member else ""
            package = owners.get(real, "")
            for component, _, packagePattern, filePattern, sourcePattern in rules:
                if fnmatch.fnmatchcase(package, packagePattern) and \
                        fnmatch.fnmatchcase(name, filePattern) and \
                        fnmatch.fnmatchcase(source, sourcePattern):
                    found.setdefault(component, set()).add((package, known.get(package, "")))
                    break
            else:
                unnamed.append(f"{binaryName(binary)}: {name} (package {package or 'none'}, "
                               f"source {source or 'unknown'})")
    return {b: {c: sorted(p) for c, p in f.items()} for b, f in result.items()}, unnamed


def binaryName(pdbPath):
    return os.path.basename(pdbPath)


def namedInNotices(path):
    with open(path, encoding="utf-8") as text:
        return {m.group(1).strip() for m in re.finditer(r"^Component: (.+)$", text.read(), re.M)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--notices", help="THIRD-PARTY-NOTICES.txt to check")
    parser.add_argument("maps", nargs="+", help="the binaries' PDBs (NAME.pdb)")
    arguments = parser.parse_args()
    result, unnamed = inventory(arguments.maps, arguments.source)
    for binary, found in sorted(result.items()):
        for component, held in sorted(found.items()):
            print(f"{binaryName(binary)}: {component}: " +
                  ", ".join(f"{p} {v}" for p, v in held))
    failed = False
    for line in unnamed:
        print(f"not named by any rule of tools/release/components.txt: {line}", file=sys.stderr)
        failed = True
    if arguments.notices:
        named = namedInNotices(arguments.notices)
        for binary, found in sorted(result.items()):
            for component in sorted(set(found) - named):
                print(f"{binaryName(binary)} links {component}, which {arguments.notices} "
                      "does not name "
                      f"(add a section \"Component: {component}\" with its license)",
                      file=sys.stderr)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
