#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a zip of a folder that is the same bytes whenever the files are.

Entries in sorted order, each with the time SOURCE_DATE_EPOCH (UTC; 1980 at
the earliest, the first time a zip can hold), mode 644, no extra fields,
deflated. zip -X leaves out the extra fields, but takes each entry's time
in the local time zone and its mode from the file system, and the order
from the directory: stating all three here is shorter and surer than
setting them up around it.

usage: deterministicZip.py ZIP FOLDER NAME   (zips FOLDER/NAME as NAME/...)
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    output, folder, name = sys.argv[1:]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    paths = []
    for directory, _, files in os.walk(os.path.join(folder, name)):
        paths += [os.path.relpath(os.path.join(directory, f), folder) for f in files]
    with zipfile.ZipFile(output, "w") as archive:
        for path in sorted(p.replace(os.sep, "/") for p in paths):
            entry = zipfile.ZipInfo(path, date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3
            entry.external_attr = 0o100644 << 16
            with open(os.path.join(folder, path), "rb") as data:
                archive.writestr(entry, data.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
