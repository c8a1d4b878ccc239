#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks `vok search --regex` against Python's re on the same ERRORS files.

For every pattern of a table (anchors, alternation, classes, repetition, non-ASCII bytes, invalid
UTF-8) and both letter-case modes, vok's listed records and its status line must be what re finds
in each record's description (bytes patterns, re.ASCII, re.IGNORECASE unless case-sensitive).

  regex_against_python.py --vok PATH [--generate N] [--file FILE ...] [--pattern P ...]

--generate N writes a file of N random records to a temporary folder and checks it too.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

# Patterns that mean the same to PCRE2 and to Python's re.
PATTERNS = [
    rb"timeout",
    rb"^axis",
    rb"error$",
    rb"^$",
    rb"timeout|overload|^safe",
    rb"slave 1[0-9] ",  # the blank at the end is part of the pattern
    rb"axis [0-9]+ .*error",
    rb"[^a-z0-9 ]{2,}",
    rb"\d{3,}\.\d",
    rb"(ab|cd){2}",
    rb"\bOP\b",
    rb"e\w*e",
    rb"(\w)\1",
    rb"a.*?b",
    rb"x*",
    rb"\s\s",
    rb"(?:Servo|Axis)\s+\d+",
    "caf\u00e9".encode(),  # é as UTF-8 bytes
    "CAF\u00c9".encode(),  # É: not the same letter as é for either engine
    rb"\xc3[\x80-\xbf]",
    rb"\xff",
    rb"[\x80-\xff]{2}",
    rb"a.b",
    rb"\x01|\x7f",
    rb"\t",
]

WORDS = [b"Servo", b"servo", b"SERVO", b"Axis", b"axis", b"3", b"17", b"123.45", b"timeout",
         b"TimeOut", b"overload", b"error", b"ERROR", b"following", b"slave", b"SAFEOP", b"OP",
         b"ab", b"abcd", b"cdcd", b"a", b"b", b"x", b"ee", b"\xc3\xa9", b"caf\xc3\xa9",
         b"CAF\xc3\x89", b"caf\xc3\x89", b"\xff", b"\xc3\x28", b"\x80", b"a\xffb", b"\x01",
         b"\x7f", b"!!", b"--", b"Safe"]


def generate(path, count, seed=20240301):
    """Writes count random records; the descriptions use WORDS, blanks and tabs."""
    rng = random.Random(seed)
    with open(path, "wb") as out:
        for i in range(count):
            words = [rng.choice(WORDS) for _ in range(rng.randrange(0, 7))]
            separators = [rng.choice([b" ", b" ", b"  ", b"\t", b""]) for _ in words]
            description = b"".join(w + s for w, s in zip(words, separators))
            day = 1 + i * 28 // count
            out.write(b"WMX\t2024-02-%02d %02d:%02d:%02d.%03d\t%d\tTRUE\tFALSE\tS%d\t%s\r\n"
                      % (day, i // 3600 % 24, i // 60 % 60, i % 60, i % 1000,
                         rng.choice([17, 1001, 42]), i % 7, description))


def records(path):
    """The records of an ERRORS file as vok reads them: (output line, description)."""
    with open(path, "rb") as f:
        data = f.read()
    for line in re.split(rb"\r\n|\n|\r", data):
        if all(byte <= 32 for byte in line):
            continue
        columns = line.split(b"\t", 6)
        column2 = columns[1]
        date, time = column2[:10], column2[11:] if len(column2) > 11 else b""
        description = columns[6]
        yield (b"\t".join([date, time, columns[2], columns[5], description]) + b"\n",
               description)


def check(vok, path, pattern, case_sensitive, all_records):
    flags = re.ASCII | (0 if case_sensitive else re.IGNORECASE)
    compiled = re.compile(pattern, flags)
    expected = [line for line, description in all_records if compiled.search(description)]
    args = [vok, "search", path, "--all-dates", "--limit", "0", "--regex", pattern]
    if case_sensitive:
        args.append("--case-sensitive")
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    name = "case-sensitive pattern" if case_sensitive else "pattern"
    status = b'Out of %d errors, %d match %s "%s"\n' % (len(all_records), len(expected),
                                                        name.encode(), pattern)
    problems = []
    if run.returncode != 0:
        problems.append("exit %d: %r" % (run.returncode, run.stderr[:300]))
    elif run.stdout != b"".join(expected):
        got = run.stdout.splitlines(keepends=True)
        first = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                     min(len(got), len(expected)))
        problems.append("%d records listed, re finds %d; first difference at %d: vok %r, re %r"
                        % (len(got), len(expected), first,
                           got[first] if first < len(got) else None,
                           expected[first] if first < len(expected) else None))
    elif run.stderr != status:
        problems.append("status %r, expected %r" % (run.stderr, status))
    return len(expected), problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vok", required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--generate", type=int, default=0)
    parser.add_argument("--pattern", action="append", default=[])
    options = parser.parse_args()
    patterns = [os.fsencode(p) for p in options.pattern] or PATTERNS

    with tempfile.TemporaryDirectory() as folder:
        files = list(options.file)
        if options.generate:
            generated = os.path.join(folder, "ERRORS_generated.txt")
            generate(generated, options.generate)
            files.append(generated)
        failures = 0
        for path in files:
            all_records = list(records(path))
            for pattern in patterns:
                for case_sensitive in (False, True):
                    count, problems = check(options.vok, path, pattern, case_sensitive,
                                            all_records)
                    mode = "case-sensitive" if case_sensitive else "ASCII case folded"
                    print("%s: %r (%s): %d of %d records%s"
                          % (os.path.basename(path), pattern, mode, count, len(all_records),
                             "" if not problems else ": " + "; ".join(problems)))
                    failures += len(problems)
        print("%d differences" % failures)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
