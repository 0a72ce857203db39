#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the package's bill of materials, an SPDX 2.3 document (JSON).

It describes the package qvdorvaxu (version, commit, MIT) and every file
in it with its SHA-1 and SHA-256, and a package for each third-party
component linked into a shipped binary, as the module list of the binary's
PDB shows it (linkedComponents.py): its version and the Debian packages of the build
machine it came from, its license from tools/release/components.txt (a
LicenseRef-NAME carries the component's section of the notices), and a
STATIC_LINK relationship from each binary that holds it; and a package
for each Debian package of the tools that wrote the files (compilers,
assemblers, linkers, resource compiler, objcopy, import library writer, as
buildTools.py learns them from each build), with a BUILD_TOOL_OF
relationship to the project's package. The document's namespace holds the
package verification code: a signed package, whose files differ, has a
namespace of its own, and the same files always the same one.

`reuse spdx` writes a document of the source files and their licenses; it
cannot see what the linker took from the tool chain, which is what a
reviewer of the binaries needs, so this one is written here.

usage: spdxDocument.py --root DIR --version V --revision COMMIT --source DIR
                       FILE=PDB...   (FILE relative to DIR, PDB its PDB)
"""
import argparse
import hashlib
import json
import os
import re
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from buildTools import ToolError, toolPackages  # noqa: E402
from linkedComponents import inventory, readRules, upstreamVersion  # noqa: E402

OWN = "the qvdorvaxu authors"


def spdxId(text):
    return re.sub(r"[^A-Za-z0-9.-]+", "-", text.replace("+", "plus")).strip("-")


def digests(path):
    with open(path, "rb") as data:
        content = data.read()
    return hashlib.sha1(content).hexdigest(), hashlib.sha256(content).hexdigest()


def purl(package, version):
    return f"pkg:deb/debian/{package}@{urllib.parse.quote(version, safe='')}"


def noticeSections(path):
    """The text of each component's section of the notices."""
    text = open(path, encoding="utf-8").read()
    parts = re.split(r"^={78}\nComponent: (.+)\n", text, flags=re.M)
    return {parts[i].strip(): parts[i + 1].split("\n" + "=" * 78 + "\n", 1)[-1].rstrip()
            for i in range(1, len(parts), 2)}


def main():
    parser = argparse.ArgumentParser()
    for option in ("--root", "--version", "--revision", "--source"):
        parser.add_argument(option, required=True)
    parser.add_argument("linked", nargs="+", metavar="FILE=PDB")
    arguments = parser.parse_args()
    root = arguments.root
    pairs = dict(reversed(item.split("=", 1)) for item in arguments.linked)
    components, unnamed = inventory(list(pairs), arguments.source)
    if unnamed:
        print("linked files that no rule names:\n  " + "\n  ".join(unnamed), file=sys.stderr)
        return 1
    licenses = {rule[0]: rule[1] for rule in readRules()}
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    name = f"qvdorvaxu-{arguments.version}-windows"
    own = "SPDXRef-Package-qvdorvaxu"

    files, relationships, fileIds = [], [], {}
    listed = sorted(os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
                    for d, _, names in os.walk(root) for f in names
                    if f not in ("qvdorvaxu.spdx.json", "SHA256SUMS"))
    for path in listed:
        sha1, sha256 = digests(os.path.join(root, path))
        fileIds[path] = "SPDXRef-File-" + spdxId(path)
        files.append({"SPDXID": fileIds[path], "fileName": "./" + path,
                      "checksums": [{"algorithm": "SHA1", "checksumValue": sha1},
                                    {"algorithm": "SHA256", "checksumValue": sha256}],
                      "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"})
        relationships.append({"spdxElementId": own, "relationshipType": "CONTAINS",
                              "relatedSpdxElement": fileIds[path]})
    verification = hashlib.sha1("".join(sorted(f["checksums"][0]["checksumValue"]
                                               for f in files)).encode()).hexdigest()

    packages = [{
        "SPDXID": own, "name": "qvdorvaxu", "versionInfo": arguments.version,
        "supplier": f"Organization: {OWN}", "downloadLocation": "NOASSERTION",
        "filesAnalyzed": True,
        "packageVerificationCode": {
            "packageVerificationCodeValue": verification,
            "packageVerificationCodeExcludedFiles": ["./qvdorvaxu.spdx.json", "./SHA256SUMS"]},
        "licenseConcluded": "NOASSERTION", "licenseDeclared": "MIT",
        "licenseInfoFromFiles": ["NOASSERTION"],
        "copyrightText": f"Copyright (c) 2026 {OWN}",
        "comment": f"Built from commit {arguments.revision}."}]
    thirdParty = {}
    for mapPath, found in sorted(components.items()):
        for component, held in sorted(found.items()):
            versions = sorted({upstreamVersion(v) for _, v in held})
            key = (component, ", ".join(versions))
            if key not in thirdParty:
                thirdParty[key] = {"id": "SPDXRef-Package-" + spdxId(f"{component}-{key[1]}"),
                                   "debian": set()}
            thirdParty[key]["debian"].update(held)
            relationships.append({"spdxElementId": fileIds[pairs[mapPath]],
                                  "relationshipType": "STATIC_LINK",
                                  "relatedSpdxElement": thirdParty[key]["id"]})
    references = set()
    for (component, version), entry in sorted(thirdParty.items()):
        debian = sorted(entry["debian"])
        references.update(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", licenses[component]))
        packages.append({
            "SPDXID": entry["id"], "name": component, "versionInfo": version,
            "supplier": "NOASSERTION", "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION", "licenseDeclared": licenses[component],
            "copyrightText": "NOASSERTION",
            "comment": "Linked statically from the build machine's Debian packages " +
                       ", ".join(f"{p} {v}" for p, v in debian) + ".",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": purl(p, v)}
                             for p, v in debian]})

    buildDirs = sorted({os.path.dirname(os.path.dirname(os.path.abspath(m))) for m in pairs})
    try:
        tools = toolPackages(buildDirs)
    except ToolError as error:
        print(f"the build tools: {error}", file=sys.stderr)
        return 1
    for package, (version, programs) in tools.items():
        toolId = "SPDXRef-Tool-" + spdxId(f"{package}-{version}")
        packages.append({
            "SPDXID": toolId, "name": package, "versionInfo": version,
            "supplier": "NOASSERTION", "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
            "copyrightText": "NOASSERTION",
            "comment": "A build tool of the package's files, from the build machine's Debian "
                       "package: " + ", ".join(f"{role} {path}" for role, path in programs) + ".",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": purl(package, version)}]})
        relationships.append({"spdxElementId": toolId, "relationshipType": "BUILD_TOOL_OF",
                              "relatedSpdxElement": own})

    sections = noticeSections(os.path.join(root, "THIRD-PARTY-NOTICES.txt"))
    extracted = []
    for reference in sorted(references):
        component = next(c for c in sections if spdxId(c) == reference[len("LicenseRef-"):])
        extracted.append({"licenseId": reference, "name": f"{component} (see notices)",
                          "extractedText": sections[component]})
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": name,
        "documentNamespace":
            f"https://spdx.org/spdxdocs/{name}-{arguments.revision}-{verification}",
        "creationInfo": {"created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
                         "creators": ["Tool: qvdorvaxu-spdxDocument.py",
                                      f"Organization: {OWN}"]},
        "documentDescribes": [own],
        "packages": packages, "files": files,
        "relationships": [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                           "relatedSpdxElement": own}] + relationships,
        "hasExtractedLicensingInfos": extracted}
    json.dump(document, sys.stdout, indent=1, sort_keys=False)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
