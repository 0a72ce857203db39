#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares the counters of two runs of the benchmarks, benchmark by name.

Google Benchmark's compare.py (Debian: libbenchmark-tools) compares the
times of two runs, with a U test over their repetitions; it reads nothing
but real_time and cpu_time. This compares the rest: every counter of a
benchmark (memory and handles per load cycle, latency percentiles, time per
module, the ratios within a round), for each entry whose name appears once
in each run (an aggregate, or a benchmark of one repetition).

OLD and NEW are each a JSON file in Google Benchmark's format (the native
benchmarks' --benchmark_out, a Windows harness's --json) or a folder of
them as tools/benchmarks.sh writes, whose files are matched by name. For
each counter in both it prints the two figures and NEW / OLD.

Exit codes: 0 compared, 1 the runs have no counter in common, 2 bad usage
or a file that cannot be read.
"""
import argparse
import collections
import json
import pathlib
import sys

# The fields of Google Benchmark's entries; any other number is a counter.
FIELDS = {
    "family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
    "iterations", "real_time", "cpu_time",
}


def load(path):
    """The counters of each entry whose name appears once in a file (or in
    each JSON file of a folder, its name then prefixed with the file's)."""
    files = sorted(path.glob("*.json")) if path.is_dir() else [path]
    counters = {}
    for file in files:
        with open(file, encoding="utf-8") as stream:
            entries = json.load(stream).get("benchmarks", [])
        seen = collections.Counter(entry["name"] for entry in entries)
        for entry in entries:
            if seen[entry["name"]] != 1:
                continue
            name = f"{file.stem}: {entry['name']}" if path.is_dir() else entry["name"]
            counters[name] = {
                key: value for key, value in entry.items()
                if key not in FIELDS and isinstance(value, (int, float))
                and not isinstance(value, bool)
            }
    return counters


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n", maxsplit=1)[0],
        epilog="Exit codes: 0 compared, 1 no counter in common, 2 bad usage or unreadable file.",
    )
    parser.add_argument("old", type=pathlib.Path, help="the earlier run: a JSON file or a folder")
    parser.add_argument("new", type=pathlib.Path, help="the later run: a JSON file or a folder")
    arguments = parser.parse_args()
    try:
        old = load(arguments.old)
        new = load(arguments.new)
    except (OSError, ValueError, KeyError) as error:
        print(f"compare-counters: {error}", file=sys.stderr)
        return 2
    rows = [(name, counter, value, new[name][counter])
            for name, counters in old.items() if name in new
            for counter, value in counters.items() if counter in new[name]]
    if not rows:
        print("compare-counters: the two runs have no counter in common", file=sys.stderr)
        return 1
    width = max(len(name) for name, *_ in rows)
    print(f"{'benchmark':<{width}}  {'counter':<26} {'old':>12} {'new':>12} {'new/old':>8}")
    for name, counter, before, after in rows:
        ratio = f"{after / before:8.3f}" if before else "       -"
        print(f"{name:<{width}}  {counter:<26} {before:12.6g} {after:12.6g} {ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
