#!/usr/bin/env python3
"""Runs every example of the manual and compares its output.

An example is a line in a fenced code block that begins with "$ ./horalux ",
optionally after environment assignments ("$ TZ=Asia/Kolkata ./horalux ..."),
followed by its exact output: the lines up to the next "$ " line or the end of
the block. The command is run by sh in the repository's top folder, with the
pinned environment of the checks (UTC, English), standard output and standard
error together. Line ends CR LF compare equal to LF, since the manual cannot
show the carriage return the plug-in writes in its messages.

Usage: run_examples.py FILE...   (exit status 1 when any example differs)
"""
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COMMAND = re.compile(r"^\$ ((?:[A-Z_]+=\S+ )*)\./horalux( .*)?$")


def examples(path):
    """Yields (line number, command, expected output) of each example in the file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_block = False
    current = None
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            if current:
                yield current
                current = None
            in_block = not in_block
            continue
        if not in_block:
            continue
        if line.startswith("$ "):
            if current:
                yield current
            current = (number, line[2:], []) if COMMAND.match(line) else None
        elif current:
            current[2].append(line)
    if current:
        yield current


def main(files):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "TZ", "LOCPATH")}
    environment["TZ"] = "UTC"
    failures = 0
    count = 0
    for path in files:
        for number, command, expected in examples(path):
            count += 1
            run = subprocess.run(["sh", "-c", command], cwd=TOP, env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=120)
            actual = run.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
            wanted = "\n".join(expected) + "\n"
            if actual != wanted:
                failures += 1
                print(f"{path}:{number}: $ {command}")
                print("  expected: " + repr(wanted))
                print("  actual:   " + repr(actual))
    print(f"{count} examples, {failures} differ")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
