#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The tools that wrote a build's shipped files, and their Debian packages.

Reads linkMaps/buildTools.txt of a build (cmake/qvShippedBinary.cmake): the
C and C++ compilers with their target and flags, the DLL's link options and
the other tools (resource compiler, objcopy, import library writer). Each
compiler driver is asked (-###) which programs it runs to compile a source
and to link the DLL: its compiler proper and assembler, and its linker
(GCC's collect2 runs the linker that -print-prog-name=ld names). Each
program's real path gives its Debian package (dpkg -S) and version.

usage: buildTools.py BUILD_DIR...   prints each program with its role and
                                    package; exit code 1 when one is in no
                                    package or a driver does not answer
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from linkedComponents import packages, versions  # noqa: E402


class ToolError(Exception):
    pass


def readRecord(buildDir):
    path = os.path.join(buildDir, "linkMaps", "buildTools.txt")
    record = {}
    try:
        with open(path, encoding="utf-8") as text:
            for line in text:
                key, separator, value = line.rstrip("\n").partition("=")
                if separator:
                    record[key] = value
    except OSError as error:
        raise ToolError(f"{path}: {error.strerror} (written when the build is configured)")
    return record


def programPath(name):
    """The real path of a program named by a path or found on PATH."""
    found = name if os.path.isabs(name) else shutil.which(name)
    if not found or not os.path.exists(found):
        raise ToolError(f"no program {name}")
    return found


def jobs(command, scratch):
    """The programs a compiler driver runs for COMMAND (-###), each with the
    arguments it is given."""
    answer = subprocess.run(command + ["-###"], capture_output=True, text=True, cwd=scratch)
    if answer.returncode != 0:
        raise ToolError(f"{shlex.join(command)} -### failed: {answer.stderr.strip()[-300:]}")
    # A job is a line of its own, indented; clang marks the ones it runs in
    # its own process by a line " (in-process)" before them.
    return [shlex.split(line) for line in answer.stderr.splitlines()
            if line.startswith(" ") and line.strip() != "(in-process)"]


def driverPrograms(record, language, scratch):
    """(role, path) of the programs the driver of LANGUAGE runs."""
    driver = [programPath(record[f"compiler {language}"])]
    if record.get(f"target {language}"):
        driver.append(f"--target={record[f'target {language}']}")
    driver += shlex.split(record.get(f"flags {language}", ""))
    source = "probe.cpp" if language == "CXX" else "probe.c"
    open(os.path.join(scratch, source), "w").close()
    open(os.path.join(scratch, "probe.o"), "w").close()
    name = {"C": "C compiler", "CXX": "C++ compiler"}[language]
    found = [(name, driver[0])]
    for job in jobs(driver + ["-c", source, "-o", "probe.o"], scratch):
        base = os.path.basename(job[0])
        found.append((f"assembler ({name})" if base.endswith("as") else name, job[0]))
    if language == "CXX":
        linkOptions = shlex.split(record.get("link flags", "")) + \
            [o for o in record.get("link options", "").split("\t") if o]
        link = jobs(driver + linkOptions + ["-shared", "probe.o", "-o", "probe.dll"], scratch)
        if not link:
            raise ToolError(f"{driver[0]} names no linker")
        linker = link[-1][0]
        if os.path.basename(linker).startswith("collect2"):
            asked = subprocess.run(driver + linkOptions + ["-print-prog-name=ld"],
                                   capture_output=True, text=True, cwd=scratch)
            linker = programPath(asked.stdout.strip())
        found.append(("linker", linker))
    return found


def buildPrograms(buildDir):
    """(role, path) of every program that wrote the build's shipped bytes."""
    record = readRecord(buildDir)
    found = []
    with tempfile.TemporaryDirectory() as scratch:
        for language in ("C", "CXX"):
            found += driverPrograms(record, language, scratch)
    for key, value in sorted(record.items()):
        if key.startswith("tool ") and value:
            found.append((key[len("tool "):], programPath(value)))
    return found


def toolPackages(buildDirs):
    """{Debian package: (version, [(role, program)])} of the builds' tools."""
    programs = []
    for buildDir in buildDirs:
        for role, path in buildPrograms(buildDir):
            if (role, path) not in programs:
                programs.append((role, path))
    owners = packages({os.path.realpath(p) for _, p in programs} | {p for _, p in programs})
    result = {}
    for role, path in programs:
        owner = owners.get(os.path.realpath(path)) or owners.get(path)
        if not owner:
            raise ToolError(f"{path} ({role}) is in no Debian package")
        result.setdefault(owner, []).append((role, path))
    known = versions(set(result))
    return {p: (known.get(p, ""), found) for p, found in sorted(result.items())}


def main():
    if len(sys.argv) < 2:
        print(__doc__.split("\n\n")[-1].strip(), file=sys.stderr)
        return 2
    try:
        for package, (version, programs) in toolPackages(sys.argv[1:]).items():
            for role, path in programs:
                print(f"{package} {version}: {role}: {path}")
    except ToolError as error:
        print(f"buildTools.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
