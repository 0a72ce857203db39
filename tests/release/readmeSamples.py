#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the commands whose output a Markdown file shows, and compares.

A sample is a fenced block right after a comment that names the command
whose output it is, as the README writes them:

    <!-- output of: tools/qvpxie list -->
    ```
    ACME / X-1: 3 modules
    ...
    ```

The command runs in bash, in an empty folder of its own in which tools/
and simulator/ are the repository's, so that the README's commands run as
written (tools/qvpxie and tools/qvsim-setup take the build and the prefix
from the environment: QV_WINEPREFIX, QV_BUILD_DIR, QV_BITS). Its standard
output and error together are compared with the block line by line, with
trailing spaces ignored; a line of the block that holds only "..." stands
for any number of lines, none included, as the README elides them. A
command that exits with other than 0 fails its sample.

usage: readmeSamples.py MARKDOWN_FILE [--list]
--list prints each sample's command and exits.
Exit code: 0 every sample as printed, 1 one differs, 2 wrong usage or a
file without samples.
"""
import os
import re
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- output of: (.*) -->$")
ELISION = "..."


def samples(path):
    """(line number, command, expected lines) of each sample in the file."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    found = []
    for number, line in enumerate(lines):
        marker = MARKER.match(line)
        if not marker:
            continue
        start = number + 1
        if start >= len(lines) or not lines[start].startswith("```"):
            raise SystemExit(f"{path}:{number + 1}: a sample's comment is not followed by a "
                             "fenced block")
        end = next((i for i in range(start + 1, len(lines)) if lines[i] == "```"), None)
        if end is None:
            raise SystemExit(f"{path}:{start + 1}: the sample's block does not end")
        found.append((number + 1, marker.group(1), lines[start + 1:end]))
    return found


def matches(expected, actual):
    """Whether the actual lines are the expected ones, "..." standing for any run."""
    # reach[j]: the first j actual lines match the expected lines so far.
    reach = [True] + [False] * len(actual)
    for line in expected:
        if line.strip() == ELISION:
            for j in range(1, len(actual) + 1):
                reach[j] = reach[j] or reach[j - 1]
        else:
            reach = [False] + [reach[j - 1] and actual[j - 1].rstrip() == line.rstrip()
                               for j in range(1, len(actual) + 1)]
    return reach[len(actual)]


def main(arguments):
    if len(arguments) not in (1, 2) or (len(arguments) == 2 and arguments[1] != "--list"):
        print("usage: readmeSamples.py MARKDOWN_FILE [--list]", file=sys.stderr)
        return 2
    path = arguments[0]
    repository = os.path.dirname(os.path.abspath(path))
    found = samples(path)
    if not found:
        print(f"{path}: no sample (<!-- output of: COMMAND --> before a fenced block)",
              file=sys.stderr)
        return 2
    if len(arguments) == 2:
        for number, command, _ in found:
            print(f"{path}:{number}: {command}")
        return 0
    failed = 0
    for number, command, expected in found:
        with tempfile.TemporaryDirectory() as folder:
            for name in ("tools", "simulator"):
                os.symlink(os.path.join(repository, name), os.path.join(folder, name))
            run = subprocess.run(["bash", "-c", command], cwd=folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        actual = run.stdout.decode("utf-8", "backslashreplace").replace("\r", "").split("\n")
        if actual and actual[-1] == "":
            actual.pop()
        if run.returncode == 0 and matches(expected, actual):
            print(f"as printed: {path}:{number}: {command}")
            continue
        failed += 1
        print(f"FAILED: {path}:{number}: {command} (exit code {run.returncode}); the README shows")
        print("\n".join("  | " + line for line in expected))
        print("and the command printed")
        print("\n".join("  > " + line for line in actual))
    print(f"{len(found) - failed} of {len(found)} samples as printed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
