#!/usr/bin/env python3
"""Runs the Take Command examples of a page (the release readme) under Wine.

An example is a line in a fenced code block that begins with the prompt
"[C:\\] ", followed by its exact output: the lines up to the next prompt or the
end of the block. Each runs in the Windows build, in UTC and English (United
States), standard output and standard error together, line ends CR LF equal to
LF:

- a line whose command is horalux or horalux.exe starts horalux.exe with the
  command tail as Take Command passes it: each %% reduced to %, then split at
  blanks outside double quotes, as the C runtime splits a command line;
- any other line is the command line of the stand-in host, which loads the real
  Horalux.dll and, given a command, runs it and ends, as Take Command does when
  started with /C.

Every code block of the page must hold examples, so that no command line the
page shows goes untested.

Usage: run_take_command_examples.py WINE_RUN PREFIX BIN_DIR FILE...
(exit status 1 when any example differs)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_examples import run_and_compare  # noqa: E402

PROMPT = "[C:\\] "


def examples(path):
    """Yields (line number, command, expected output) of each example in the file,
    and (line number of the fence, None, []) for a code block without any."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_block = False
    current = None
    block_line = 0
    found = 0
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            if current:
                yield current
                current = None
            if in_block and found == 0:
                yield (block_line, None, [])
            in_block = not in_block
            block_line = number
            found = 0
        elif in_block and line.startswith(PROMPT):
            if current:
                yield current
            current = (number, line[len(PROMPT):], [])
            found += 1
        elif current:
            current[2].append(line)
    if current:
        yield current


def program_arguments(tail):
    """The arguments a program started from Take Command gets from its command
    tail. Take Command reduces %% to % as it expands the line; a lone % would name
    a variable, and a backslash before a quote follows rules of the C runtime's
    own: both are refused rather than imitated."""
    expanded = tail.replace("%%", "\0")
    if "%" in expanded or '\\"' in expanded:
        raise ValueError("a % that is not doubled, or a backslash before a quote")
    arguments = []
    current = None
    quoted = False
    for c in expanded.replace("\0", "%"):
        if c == '"':
            quoted = not quoted
            current = current or ""
        elif c in " \t" and not quoted:
            if current is not None:
                arguments.append(current)
            current = None
        else:
            current = (current or "") + c
    if current is not None:
        arguments.append(current)
    return arguments


def command_line(line, wine_run, prefix, bin_dir):
    """The Linux command that runs one Take Command line under Wine."""
    word, _, tail = line.partition(" ")
    if word.lower() in ("horalux", "horalux.exe"):
        return [wine_run, prefix, os.path.join(bin_dir, "horalux.exe")] + program_arguments(tail)
    # The host joins its command words with a blank: the command and its text as
    # two words give the line back as it is.
    return [wine_run, prefix, os.path.join(bin_dir, "tchost.exe"), word] + ([tail] if tail else [])


def main(wine_run, prefix, bin_dir, files):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "TZ", "LOCPATH")}
    environment.update({"TZ": "UTC", "LC_ALL": "C.UTF-8", "WINEDEBUG": "-all"})
    failures = 0
    count = 0
    for path in files:
        for number, command, expected in examples(path):
            if command is None:
                failures += 1
                print(f"{path}:{number}: a code block without an example")
                continue
            count += 1
            try:
                argv = command_line(command, wine_run, prefix, bin_dir)
            except ValueError as problem:
                failures += 1
                print(f"{path}:{number}: {PROMPT}{command}: {problem}")
                continue
            if not run_and_compare(f"{path}:{number}", PROMPT + command, argv, environment, expected):
                failures += 1
    print(f"{count} examples, {failures} differ")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit("usage: run_take_command_examples.py WINE_RUN PREFIX BIN_DIR FILE...")
    # The examples run in the top folder: the paths are taken from here first.
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:4]), [os.path.abspath(a) for a in sys.argv[4:]]))
