#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the package's bill of materials against the unpacked package.

An SPDX 2.3 document describing the package qvdorvaxu; every file of the
package (but the document and SHA256SUMS) listed once with its true SHA-1
and SHA-256, and no other; the package verification code right; every
relationship between elements that exist; each DLL, program and driver
statically linked to at least one component; each component with the
version of the build machine's packages it names (dpkg-query); every
LicenseRef used defined with a text; the build tools named, each a package
of the build machine with its version, BUILD_TOOL_OF the project: a C and a
C++ compiler, one of them of the version that the debug information names
as its producer, and a linker of the kind and version each binary's PE
header names (GNU ld writes its own version; lld writes 14.0); the
document's namespace ends in the package verification code.

usage: spdxCheck.py PACKAGE_ROOT VERSION
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import urllib.parse


def linkerVersion(path):
    """The linker version of a PE file's optional header, as "2.40"."""
    data = open(path, "rb").read(4096)
    header = int.from_bytes(data[0x3C:0x40], "little") + 24
    return f"{data[header + 2]}.{data[header + 3]}"


def producers(root):
    """(family, version) of the compilers the debug information (.debug,
    .pdb) names: ("gcc", "12"), ("clang", "16.0.6")."""
    found = set()
    for directory, _, names in os.walk(root):
        for name in names:
            if name.endswith((".debug", ".pdb")):
                data = open(os.path.join(directory, name), "rb").read()
                found |= {("gcc", m.decode()) for m in
                          re.findall(rb"GNU C(?:\+\+)?[0-9]* ([0-9][0-9.]*)", data)}
                found |= {("clang", m.decode()) for m in
                          re.findall(rb"clang version ([0-9][0-9.]*)", data)}
    return found


def main():
    root, version = sys.argv[1:3]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    document = json.load(open(os.path.join(root, "qvdorvaxu.spdx.json"), encoding="utf-8"))
    check(document.get("spdxVersion") == "SPDX-2.3", "spdxVersion")
    check(document.get("dataLicense") == "CC0-1.0", "dataLicense")
    own = document["documentDescribes"]
    check(len(own) == 1, "describes one package")
    packages = {p["SPDXID"]: p for p in document["packages"]}
    project = packages.get(own[0], {})
    check(project.get("name") == "qvdorvaxu" and project.get("versionInfo") == version and
          project.get("licenseDeclared") == "MIT", "the project's package")

    on_disk = sorted(os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
                     for d, _, names in os.walk(root) for f in names
                     if f not in ("qvdorvaxu.spdx.json", "SHA256SUMS"))
    files = {f["fileName"][2:]: f for f in document["files"]}
    check(sorted(files) == on_disk and len(files) == len(document["files"]),
          f"files listed: {sorted(set(files) ^ set(on_disk))} differ from the package")
    sha1s = []
    for path in on_disk:
        content = open(os.path.join(root, path), "rb").read()
        sums = {c["algorithm"]: c["checksumValue"] for c in files.get(path, {}).get("checksums", [])}
        check(sums.get("SHA1") == hashlib.sha1(content).hexdigest() and
              sums.get("SHA256") == hashlib.sha256(content).hexdigest(), f"checksums of {path}")
        sha1s.append(hashlib.sha1(content).hexdigest())
    code = hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()
    check(project.get("packageVerificationCode", {}).get("packageVerificationCodeValue") == code,
          "package verification code")

    ids = set(packages) | {f["SPDXID"] for f in document["files"]} | {"SPDXRef-DOCUMENT"}
    linked = {}
    for relation in document["relationships"]:
        check(relation["spdxElementId"] in ids and relation["relatedSpdxElement"] in ids,
              f"relationship between unknown elements: {relation}")
        if relation["relationshipType"] == "STATIC_LINK":
            linked.setdefault(relation["spdxElementId"], set()).add(relation["relatedSpdxElement"])
    for path, entry in files.items():
        if re.search(r"\.(dll|exe|sys)$", path):
            check(entry["SPDXID"] in linked, f"{path} links no component")

    for identifier, package in packages.items():
        if identifier == own[0]:
            continue
        for reference in package.get("externalRefs", []):
            purl = re.match(r"pkg:deb/debian/([^@]+)@(.+)$",
                            urllib.parse.unquote(reference["referenceLocator"]))
            installed = subprocess.run(["dpkg-query", "-W", "-f=${Version}", purl.group(1)],
                                       capture_output=True, text=True).stdout if purl else ""
            check(purl and installed == purl.group(2), f"{package['name']}: {reference}")
            check(purl and purl.group(2).startswith(package["versionInfo"]),
                  f"{package['name']}: version {package['versionInfo']} of {purl.group(2)}")
        check(package.get("externalRefs"), f"{package['name']} names no package")
    defined = {e["licenseId"] for e in document.get("hasExtractedLicensingInfos", [])
               if e.get("extractedText", "").strip()}
    used = {r for p in packages.values()
            for r in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", p["licenseDeclared"])}
    check(used <= defined, f"license references without a text: {sorted(used - defined)}")

    tools = [packages[r["spdxElementId"]] for r in document["relationships"]
             if r["relationshipType"] == "BUILD_TOOL_OF" and r["relatedSpdxElement"] == own[0]]

    def toolsFor(role):
        return [t for t in tools if re.search(rf"(: |, ){re.escape(role)} /", t["comment"])]

    def upstream(tool):
        return tool["versionInfo"].split(":", 1)[-1].split("-", 1)[0]

    for role in ("C compiler", "C++ compiler", "linker"):
        check(toolsFor(role), f"no build tool named as the {role}")
    compilers = toolsFor("C compiler") + toolsFor("C++ compiler")
    named = producers(root)
    check(any(upstream(t).startswith(version) and
              (family == "clang") == t["name"].startswith("clang")
              for family, version in named for t in compilers),
          f"no compiler named of those the debug information gives: {sorted(named)}")
    for path in files:
        if re.search(r"\.(dll|exe|sys)$", path):
            linked = linkerVersion(os.path.join(root, path))
            if linked == "14.0":
                match = [t for t in toolsFor("linker") if "lld" in t["name"]]
            else:
                match = [t for t in toolsFor("linker") if upstream(t).startswith(linked)]
            check(match, f"{path}: linker version {linked} names none of the linkers "
                         f"{[t['name'] + ' ' + t['versionInfo'] for t in toolsFor('linker')]}")
    check(document.get("documentNamespace", "").endswith("-" + code),
          f"namespace {document.get('documentNamespace')} does not end in the verification code")

    for failure in failures:
        print(f"FAILED: bill of materials: {failure}")
    print(f"bill of materials: {len(files)} files, {len(packages) - 1 - len(tools)} components, "
          f"{len(tools)} tool packages, {len(failures)} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
