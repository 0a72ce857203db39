#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Mutation pass: small deliberate slips, one at a time, against the native suite.

For each FILE (paths in the repository; by default the library's and the
host tool's portable files listed in DEFAULT_FILES) it makes every mutant of
these kinds, each a single change on one line of code (never inside a
comment, a string or a preprocessor line):

  boundary   <  <=  >  >=  turned into their neighbour (< into <=, ...)
  negate     == into !=, != into ==, and if (C) / while (C) into !(C)
  logical    && into ||, || into &&
  arith      binary + into -, - into +
  constant   an integer literal n into n + 1 and n - 1; true into false
  delete     an expression statement, break, continue or return; dropped

and for each one rebuilds the native preset in a copy of its own and runs
the native suite there (ctest --preset linux, stopping at the first
failure, each test with a time limit, so that an endless loop counts as
killed). A mutant is killed when a test fails or times out (or a test
program cannot even list its tests), survives when every test passes, and
is stillborn when it does not compile (not counted). Several copies work at
once (--jobs), each a git archive of one commit (--commit, by default
HEAD) under build/mutation/ with its own build tree; the worktree itself is
never changed, so work may go on there meanwhile.

It writes build/mutation/results.jsonl (one line per mutant) and prints
the score per file and per group and every survivor with its line;
--report FILE prints that again from a results file.

No mutation tool for C++ is packaged for Debian 12 (apt-cache search
mutation finds none; Mull and Dextool are built from source against one
LLVM version each), and textual slips on the lines need no more than this.
It is slow (minutes per file): not part of tools/test-all.sh.

usage: tools/mutation.py [--jobs N] [--build-jobs B] [--test-jobs M] [--timeout S]
                         [--commit REV] [--only KIND,...] [--preset linux|linux-asan]
                         [--retry RESULTS] [--resume] [--out DIR] [--list] [FILE...]
       tools/mutation.py --report RESULTS
--preset linux-asan --retry RESULTS tries the survivors of a run again
under AddressSanitizer and UndefinedBehaviorSanitizer, which see the
overruns that a slip in a buffer's size makes.
Exit codes: 0 done (survivors or not), 2 bad usage or the suite fails
without a mutant.
"""
import argparse
import collections
import json
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The files of the last release and this round in the library and in the
# host tool's portable part, by group.
DEFAULT_FILES = {
    "directory and refresh": [
        "source/cacheRefresh.cpp",
        "source/tDeviceList.cpp",
        "source/tDeviceRecords.cpp",
        "source/tDeviceInfo.cpp",
        "source/pxiePeripheralModuleDriver.cpp",
    ],
    "device access": [
        "protons/driver/win32U/tDeviceFinder.cpp",
        "protons/driver/win32U/tDeviceProxy.h",
        "protons/status/stlStatus.cpp",
        "protons/status/win32U/translateWin32Status.cpp",
        "protons/cruntime/narrowDriverText.cpp",
    ],
    "containers and status": [
        "quarks/tArray.h",
        "quarks/tText.cpp",
        "quarks/tText.h",
        "quarks/tFixedText.h",
        "quarks/tStatus.cpp",
    ],
    "host tool": [
        "qvpxie/chassisCapture.cpp",
        "qvpxie/pairWatch.cpp",
        "qvpxie/chassisPairs.cpp",
        "qvpxie/chassisDoctor.cpp",
        "qvpxie/doctorReport.cpp",
    ],
}

KINDS = ("boundary", "negate", "logical", "arith", "constant", "delete")


def code_mask(text):
    """For each character: True when it is code, False inside a comment, a
    string or character literal, or a preprocessor line."""
    mask = [True] * len(text)
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum()
                                                            or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
        else:
            i += 1
            continue
        mask[i:end] = [False] * (end - i)
        i = end
    # Preprocessor lines, with their continuations.
    offset = 0
    continued = False
    for line in text.split("\n"):
        if continued or line.lstrip().startswith("#"):
            mask[offset:offset + len(line)] = [False] * len(line)
            continued = line.endswith("\\")
        offset += len(line) + 1
    return mask


def matching_paren(line, start):
    """The index of the parenthesis closing the one at start, or -1."""
    depth = 0
    for k in range(start, len(line)):
        if line[k] == "(":
            depth += 1
        elif line[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


OPERATORS = [
    ("boundary", " < ", [" <= "]),
    ("boundary", " <= ", [" < "]),
    ("boundary", " > ", [" >= "]),
    ("boundary", " >= ", [" > "]),
    ("negate", " == ", [" != "]),
    ("negate", " != ", [" == "]),
    ("logical", " && ", [" || "]),
    ("logical", " || ", [" && "]),
    ("arith", " + ", [" - "]),
    ("arith", " - ", [" + "]),
]
LITERAL = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)([uU]?[lL]{0,2}|[lL]{1,2}[uU]?)(?![\w.])")
DECLARATION = re.compile(r"^\s*(?:(?:const|constexpr|static|auto)\s+)*[A-Za-z_][\w:]*(?:<.*>)?"
                         r"[\s*&]+[A-Za-z_]\w*\s*(?:=|\{|;|\[|\()")
NOT_STATEMENTS = ("return ", "using ", "typedef ", "case ", "default:", "static_assert", "template",
                  "class ", "struct ", "enum ", "namespace ", "public:", "private:", "protected:",
                  "explicit ", "friend ", "virtual ", "}", "{", ")")
SKIPPED_LINES = ("static_assert", "#")


def mutants_of(path, text):
    """Every mutant of the file: (line number, kind, description, new text)."""
    mask = code_mask(text)
    lines = text.split("\n")
    offset = 0
    previous_end = ";"
    for number, line in enumerate(lines, start=1):
        line_mask = mask[offset:offset + len(line)]
        code = "".join(ch if m else " " for ch, m in zip(line, line_mask))
        stripped = code.strip()

        def whole(new_line, _number=number):
            new_lines = list(lines)
            new_lines[_number - 1] = new_line
            return "\n".join(new_lines)

        if stripped and not stripped.startswith(SKIPPED_LINES):
            for kind, token, replacements in OPERATORS:
                start = code.find(token)
                while start >= 0:
                    for replacement in replacements:
                        new = line[:start] + replacement + line[start + len(token):]
                        yield number, kind, f"'{token.strip()}' -> '{replacement.strip()}'", whole(new)
                    start = code.find(token, start + 1)
            for keyword in ("if (", "while ("):
                start = code.find(keyword)
                while start >= 0:
                    if start == 0 or not (code[start - 1].isalnum() or code[start - 1] == "_"):
                        open_paren = start + len(keyword) - 1
                        close = matching_paren(code, open_paren)
                        if close > 0:
                            condition = line[open_paren + 1:close]
                            new = line[:open_paren + 1] + "!(" + condition + ")" + line[close:]
                            yield number, "negate", f"{keyword.split()[0]} (!(...))", whole(new)
                    start = code.find(keyword, start + 1)
            for match in LITERAL.finditer(code):
                digits, suffix = match.group(1), match.group(2)
                value = int(digits, 0)
                for changed in (value + 1, value - 1):
                    if changed < 0:
                        continue
                    changed_text = (hex(changed) if digits.lower().startswith("0x")
                                    else str(changed)) + suffix
                    new = line[:match.start()] + changed_text + line[match.end():]
                    yield number, "constant", f"{digits}{suffix} -> {changed_text}", whole(new)
            for word, other in (("true", "false"), ("false", "true")):
                for match in re.finditer(r"\b%s\b" % word, code):
                    new = line[:match.start()] + other + line[match.end():]
                    yield number, "constant", f"{word} -> {other}", whole(new)
            statement = (stripped.endswith(";") and code.count("(") == code.count(")")
                         and previous_end in (";", "{", "}", ":")
                         and not stripped.startswith(NOT_STATEMENTS)
                         and not DECLARATION.match(code)
                         and not stripped.endswith(("= delete;", "= default;")))
            if statement or stripped in ("return;", "break;", "continue;"):
                indent = line[:len(line) - len(line.lstrip())]
                yield number, "delete", f"drop '{stripped}'", whole(indent + "/* dropped */")
        if stripped:
            previous_end = stripped[-1]
        offset += len(line) + 1


def run(command, cwd, timeout):
    """(exit code or None on time out, output)."""
    try:
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=timeout, errors="replace")
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired as expired:
        out = expired.stdout or ""
        return None, out if isinstance(out, str) else out.decode(errors="replace")


class Copy:
    """One copy of the sources at the commit, with a build tree of its own."""

    def __init__(self, directory, commit, args):
        self.directory = directory
        self.args = args
        if directory.exists():
            shutil.rmtree(directory)
        directory.mkdir(parents=True)
        archive = subprocess.run(["git", "-C", str(ROOT), "archive", commit],
                                 stdout=subprocess.PIPE, check=True).stdout
        subprocess.run(["tar", "-x", "-C", str(directory)], input=archive, check=True)
        self.originals = {}
        self.dirty = None

    def configure(self):
        code, out = run(["cmake", "--preset", self.args.preset], self.directory, 600)
        if code == 0:
            code, out = self.build()
        return code, out

    def build(self):
        return run(["cmake", "--build", "--preset", self.args.preset, "-j", str(self.args.build_jobs)],
                   self.directory, 900)

    def test(self):
        return run(["ctest", "--preset", self.args.preset, "--stop-on-failure", "-j",
                    str(self.args.test_jobs), "--timeout", str(self.args.timeout)],
                   self.directory, self.args.timeout * 10)

    def write(self, relative, text):
        path = self.directory / relative
        if relative not in self.originals:
            self.originals[relative] = path.read_text()
        if self.dirty is not None and self.dirty != relative:
            (self.directory / self.dirty).write_text(self.originals[self.dirty])
        path.write_text(text)
        self.dirty = relative

    def try_mutant(self, relative, text):
        self.write(relative, text)
        code, out = self.build()
        if code is None:
            return "killed", "the build did not end"
        if code != 0:
            # A test program that crashes or hangs while listing its tests
            # fails the build too: that is a kill, not a compile error.
            if re.search(r"error:|undefined reference|Error \d+ while linking", out) and \
                    "gtest_discover_tests" not in out and "Error running test executable" not in out:
                return "stillborn", ""
            return "killed", "its tests cannot be listed"
        code, out = self.test()
        if code is None:
            return "killed", "the suite did not end"
        if code != 0:
            failed = re.findall(r"\d+ - (\S+) \(", out)
            timed_out = "Timeout" in out
            return "killed", ("timed out: " if timed_out else "") + ", ".join(failed[:3])
        return "survived", ""


def group_of(relative):
    for group, files in DEFAULT_FILES.items():
        if relative in files:
            return group
    return "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="*", help="files to mutate (default: DEFAULT_FILES)")
    parser.add_argument("--jobs", type=int, default=4, help="copies working at once (4)")
    parser.add_argument("--test-jobs", type=int, default=3, help="ctest -j of each copy (3)")
    parser.add_argument("--build-jobs", type=int, default=3, help="build -j of each copy (3)")
    parser.add_argument("--timeout", type=int, default=15, help="seconds per test (15)")
    parser.add_argument("--commit", default="HEAD", help="the commit to mutate (HEAD)")
    parser.add_argument("--only", default=",".join(KINDS), help="kinds of mutant, comma-separated")
    parser.add_argument("--lines", help="only these lines, e.g. 10-40 (with one FILE)")
    parser.add_argument("--out", default=str(ROOT / "build" / "mutation"), help="work folder")
    parser.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    parser.add_argument("--preset", default="linux", choices=("linux", "linux-asan"),
                        help="the native preset to build and test (linux)")
    parser.add_argument("--retry", metavar="RESULTS",
                        help="try only the mutants that survived in this results file")
    parser.add_argument("--resume", action="store_true",
                        help="keep the results file and try only the mutants not in it")
    parser.add_argument("--report", metavar="RESULTS", help="print the report of a results file")
    args = parser.parse_args()
    if args.report:
        with open(args.report) as f:
            report([json.loads(line) for line in f])
        return 0
    files = args.files or [f for group in DEFAULT_FILES.values() for f in group]
    kinds = set(args.only.split(","))
    if not kinds <= set(KINDS):
        parser.error(f"--only: kinds are {', '.join(KINDS)}")
    commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", args.commit], check=True,
                            stdout=subprocess.PIPE, text=True).stdout.strip()
    low, high = 1, 1 << 30
    if args.lines:
        low, high = (int(x) for x in args.lines.split("-"))

    out = pathlib.Path(args.out)
    results_path = out / "results.jsonl"
    results = []
    if args.resume and results_path.exists():
        with results_path.open() as f:
            results = [json.loads(line) for line in f]
    tried = {(e["file"], e["line"], e["mutant"], e["text"]) for e in results}
    wanted = None
    if args.retry:
        with open(args.retry) as f:
            wanted = {(e["file"], e["line"], e["mutant"], e["text"])
                      for e in map(json.loads, f) if e["outcome"] == "survived"}
    jobs = queue.Queue()
    total = 0
    for relative in files:
        text = subprocess.run(["git", "-C", str(ROOT), "show", f"{commit}:{relative}"],
                              stdout=subprocess.PIPE, text=True, check=True).stdout
        for number, kind, what, new_text in mutants_of(relative, text):
            if kind in kinds and low <= number <= high:
                line = new_text.split("\n")[number - 1].strip()
                if args.list:
                    print(f"{relative}:{number}: {kind}: {what}: {line}")
                if (relative, number, what, line) in tried or (
                        wanted is not None and (relative, number, what, line) not in wanted):
                    continue
                jobs.put((relative, number, kind, what, line, new_text))
                total += 1
    if args.list:
        print(f"{total} mutants")
        return 0

    out.mkdir(parents=True, exist_ok=True)
    lock = threading.Lock()
    started = time.time()
    print(f"{total} mutants of {len(files)} files at {commit[:12]}, {args.jobs} copies",
          flush=True)

    copies = [Copy(out / f"copy{i}", commit, args) for i in range(args.jobs)]
    failures = []

    def prepare(copy):
        code, output = copy.configure()
        if code != 0:
            failures.append(output[-3000:])
            return
        code, output = copy.test()
        if code != 0:
            failures.append("the suite fails without a mutant:\n" + output[-3000:])

    threads = [threading.Thread(target=prepare, args=(c,)) for c in copies]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        print(failures[0], file=sys.stderr)
        return 2

    with results_path.open("a" if args.resume else "w") as results_file:

        def work(copy):
            while True:
                try:
                    relative, number, kind, what, line, new_text = jobs.get_nowait()
                except queue.Empty:
                    return
                outcome, detail = copy.try_mutant(relative, new_text)
                entry = {"file": relative, "line": number, "kind": kind, "mutant": what,
                         "text": line, "outcome": outcome, "detail": detail}
                with lock:
                    results.append(entry)
                    results_file.write(json.dumps(entry) + "\n")
                    results_file.flush()
                    done = len(results) - (len(tried))
                    if done % 25 == 0 or outcome == "survived":
                        elapsed = time.time() - started
                        print(f"[{done}/{total} {elapsed:.0f}s] {outcome}: {relative}:{number} "
                              f"{what}", flush=True)

        threads = [threading.Thread(target=work, args=(c,)) for c in copies]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    report(results)
    return 0


def score(entries):
    counted = [e for e in entries if e["outcome"] != "stillborn"]
    killed = sum(1 for e in counted if e["outcome"] == "killed")
    return killed, len(counted)


def report(results):
    by_file = collections.defaultdict(list)
    by_group = collections.defaultdict(list)
    for entry in results:
        by_file[entry["file"]].append(entry)
        by_group[group_of(entry["file"])].append(entry)
    print("\nkilled / mutants (stillborn not counted)")
    for relative in sorted(by_file):
        killed, counted = score(by_file[relative])
        print(f"  {relative:50} {killed:4} / {counted:4}  {100 * killed / max(counted, 1):5.1f}%")
    for group in sorted(by_group):
        killed, counted = score(by_group[group])
        print(f"  group {group:44} {killed:4} / {counted:4}  {100 * killed / max(counted, 1):5.1f}%")
    killed, counted = score(results)
    print(f"  {'all':50} {killed:4} / {counted:4}  {100 * killed / max(counted, 1):5.1f}%")
    print("\nsurvivors:")
    for entry in sorted(results, key=lambda e: (e["file"], e["line"])):
        if entry["outcome"] == "survived":
            print(f"  {entry['file']}:{entry['line']}: {entry['kind']}: {entry['mutant']}: "
                  f"{entry['text']}")


if __name__ == "__main__":
    sys.exit(main())
