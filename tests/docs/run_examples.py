#!/usr/bin/env python3
"""Runs every example of the manual and compares its output.

An example is a line in a code block that begins with "$ ./horalux " (the real
DLL under Wine) or "$ horalux " (the native command-line tool), optionally after
environment assignments ("$ TZ=Asia/Kolkata ./horalux ...") or a printf piped
into it, followed by its exact output: the lines up to the next "$ " line or the
end of the block. A code block is fenced in Markdown; in a manual page (a FILE
that does not end in .md) it stands between the requests .nf and .fi, its lines
written as roff writes them. The command is run by sh in the repository's top
folder, with the pinned environment of the checks (UTC, English), standard
output and standard error together. Line ends CR LF compare equal to LF, since
the manual cannot show the carriage return the plug-in writes in its messages.

Usage: run_examples.py FILE...                 the examples of ./horalux
       run_examples.py --native BUILD FILE...  the examples of horalux, with
                                               BUILD/horalux first on the path
                                               and the locales of BUILD/locales
       run_examples.py --native BUILD --no-faketime FILE...
                                               the same without the examples
                                               behind faketime, whose library
                                               the sanitizers' runtime cannot
                                               start beside
(exit status 1 when any example differs)
"""
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COMMANDS = {
    "wine": re.compile(r"^\$ ((?:[A-Z_]+=\S+ )*)\./horalux( .*)?$"),
    "native": re.compile(r"^\$ ((?:[A-Z_]+=\S+ )*)(printf '[^']*' \| |touch -d '[^']*' \S+ && )?"
                         r"((?:[A-Z_]+=\S+ )*)(faketime \S+ )?horalux( .*)?$"),
}


# The escapes that the manual page's writer puts into the lines of a code block.
ROFF_ESCAPES = {"e": "\\", "-": "-", "&": ""}


def roff_text(line):
    """A line of a manual page's code block as it reads."""
    def unescape(match):
        if match.group(1) not in ROFF_ESCAPES:
            raise ValueError(f"an escape that a code block does not hold: {line!r}")
        return ROFF_ESCAPES[match.group(1)]
    return re.sub(r"\\(.)", unescape, line)


def code_lines(path):
    """Yields (line number, text) of each line of the file's code blocks, and
    (line number, None) where a block begins or ends."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    markdown = path.endswith(".md")
    in_block = False
    for number, line in enumerate(lines, 1):
        if markdown:
            fence = line.startswith("```")
        else:
            fence = line == (".fi" if in_block else ".nf")
        if fence:
            in_block = not in_block
            yield number, None
        elif in_block:
            yield number, line if markdown else roff_text(line)


def examples(path, command):
    """Yields (line number, command, expected output) of each example in the file
    whose command line `command` matches."""
    current = None
    for number, line in code_lines(path):
        if line is None:
            if current:
                yield current
                current = None
            continue
        if line.startswith("$ "):
            if current:
                yield current
            current = (number, line[2:], []) if command.match(line) else None
        elif current:
            current[2].append(line)
    if current:
        yield current


def run_and_compare(where, shown, argv, environment, expected):
    """Runs one example in the top folder, standard output and error together,
    and compares what it writes, with CR LF read as LF, with the lines expected.
    Prints the difference; returns whether they match."""
    run = subprocess.run(argv, cwd=TOP, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120)
    actual = run.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    wanted = "\n".join(expected) + "\n"
    if actual == wanted:
        return True
    print(f"{where}: {shown}")
    print("  expected: " + repr(wanted))
    print("  actual:   " + repr(actual))
    return False


def main(arguments):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "TZ", "LOCPATH")}
    environment["TZ"] = "UTC"
    kind = "wine"
    if arguments[:1] == ["--native"]:
        kind = "native"
        build = os.path.abspath(arguments[1])
        arguments = arguments[2:]
        environment["PATH"] = build + os.pathsep + environment.get("PATH", "")
        environment["LOCPATH"] = os.path.join(build, "locales")
        environment["LC_ALL"] = "C.UTF-8"
    faketime = True
    if arguments[:1] == ["--no-faketime"]:
        faketime = False
        arguments = arguments[1:]
    failures = 0
    count = 0
    skipped = 0
    for path in arguments:
        for number, command, expected in examples(path, COMMANDS[kind]):
            if not faketime and re.search(r"\bfaketime ", command):
                skipped += 1
                continue
            count += 1
            if not run_and_compare(f"{path}:{number}", f"$ {command}", ["sh", "-c", command], environment, expected):
                failures += 1
    print(f"{count} examples, {failures} differ" + (f", {skipped} behind faketime skipped" if skipped else ""))
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
