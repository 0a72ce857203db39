#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares two runs of the benchmarks, benchmark by benchmark name.

OLD and NEW are each a JSON file of one benchmark program (Google
Benchmark's --benchmark_out, or a Windows harness's --json, which has the
same shape) or a folder of them as tools/benchmarks.sh writes, whose files
are matched by name. For each benchmark in both it prints the figure of
each run and NEW / OLD: real_time, in its time_unit, and every other number
that measures (counters, ratios, memory per cycle).

Google Benchmark's own tools/compare.py is not packaged for Debian, and
this needs no more than the figures by name.

Exit codes: 0 compared, 1 the runs have no benchmark in common, 2 bad usage
or a file that cannot be read.
"""
import argparse
import json
import pathlib
import sys

# Numbers of an entry that count runs rather than measure them.
BOOKKEEPING = {
    "family_index",
    "per_family_instance_index",
    "repetitions",
    "repetition_index",
    "threads",
    "iterations",
    "failed",
}


def load(path):
    """The entries of a file, or of every JSON file of a folder, by name;
    names are prefixed with their file's name when a folder is read."""
    files = sorted(path.glob("*.json")) if path.is_dir() else [path]
    entries = {}
    for file in files:
        with open(file, encoding="utf-8") as stream:
            document = json.load(stream)
        for entry in document.get("benchmarks", []):
            name = entry["name"]
            entries[f"{file.stem}: {name}" if path.is_dir() else name] = entry
    return entries


def figures(entry):
    """The figures of an entry by name: real_time (in its unit) and the
    numbers that measure, counters included; cpu_time is left out, since the
    Windows harnesses have none."""
    found = {}
    for key, value in entry.items():
        if key in BOOKKEEPING or not isinstance(value, (int, float)) or isinstance(value, bool):
            continue
        if key == "real_time":
            found[f"real_time ({entry.get('time_unit', 'ns')})"] = value
        elif key != "cpu_time":
            found[key] = value
    return found


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog="Exit codes: 0 compared, 1 no benchmark in common, 2 bad usage or unreadable file.",
    )
    parser.add_argument("old", type=pathlib.Path, help="the earlier run: a JSON file or a folder")
    parser.add_argument("new", type=pathlib.Path, help="the later run: a JSON file or a folder")
    arguments = parser.parse_args()
    try:
        old = load(arguments.old)
        new = load(arguments.new)
    except (OSError, ValueError, KeyError) as error:
        print(f"compare-benchmarks: {error}", file=sys.stderr)
        return 2
    common = [name for name in old if name in new]
    if not common:
        print("compare-benchmarks: the two runs have no benchmark in common", file=sys.stderr)
        return 1
    width = max(len(name) for name in common)
    print(f"{'benchmark':<{width}}  {'figure':<28} {'old':>12} {'new':>12} {'new/old':>8}")
    for name in common:
        before = figures(old[name])
        after = figures(new[name])
        for figure, value in before.items():
            if figure not in after:
                continue
            ratio = f"{after[figure] / value:8.3f}" if value else "       -"
            print(f"{name:<{width}}  {figure:<28} {value:12.6g} {after[figure]:12.6g} {ratio}")
    for name in sorted(set(old) ^ set(new)):
        print(f"{name}: only in the {'old' if name in old else 'new'} run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
