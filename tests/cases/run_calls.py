#!/usr/bin/env python3
"""Runs the shared table of calls (tests/cases/calls.json) through the native tool.

    run_calls.py TOOL

Each row names a date-time "d" and a format "f"; the argument text is d + "," + f,
given as `TOOL -t TEXT` with TZ=UTC and LC_ALL=C.UTF-8 (no other LC_* or LANG).
The tool places a caret by the columns a terminal gives the characters before
it, where the plug-in counts UTF-16 units; the runner moves the table's caret so.
A row with "out" must write that text and a line end and exit 0 (or, where the
text fills the plug-in's 8191 units and may thus be cut, be refused as too long);
a row with "err"
must exit 1 with "horalux: ", that text and a line end on standard error; a
"platform" row, whose text comes from the platform's own data, must just succeed
with some output. The browser playground is held to the same table
(tests/web/calls.test.mjs), so the table's shape is checked here too, and that
it still reaches every message of calendar/errors.cpp that an argument text can
give. Exit status 1 when anything differs; each difference is printed.
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
TABLE = os.path.join(HERE, "calls.json")

# Messages that no argument text of the plug-in or the page can give: only a
# date-time standing alone (-d, -f) ends too early, and only a front end that
# writes each value in the zone in force at it meets a local time that the zone
# skips.
TOOL_ONLY = ("Syntax error (expected the end of the date and time)",
             "No such local time: %u-%02u-%02u %02u:%02u (the clocks skip it)")

# The plug-in and the page cut a result at 8191 UTF-16 units and write what
# fits; the tool refuses a result that does not fit with this message. A row
# whose result fills the 8191 units, or all but the one a cut surrogate pair
# leaves free, may be such a cut result.
LONGEST_RESULT = 8191
CUT_MESSAGE = "horalux: the result is longer than 8191 UTF-16 units\n"


def load_width_table():
    """tools/make-width-table, whose columns() the tool's width table is made from,
    run as a module (not as the program) and handed back as its names."""
    import runpy
    import types
    names = runpy.run_path(os.path.join(TOP, "tools", "make-width-table"), run_name="make_width_table")
    return types.SimpleNamespace(**names)


WIDTH_TABLE = load_width_table()
# The invisible bidirectional controls, which the tool shows as \\uHHHH.
BIDIRECTIONAL = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069}


def columns(text):
    """The terminal columns of text as the tool's messages show it: an escaped
    control takes its escape (\\t, \\xHH, \\uHHHH), any other character the
    columns of the tool's width table."""
    total = 0
    for c in text:
        code = ord(c)
        if code in (9, 10, 13):
            total += 2
        elif code < 0x20 or code == 0x7F:
            total += 4
        elif 0x80 <= code < 0xA0 or code in BIDIRECTIONAL:
            total += 6
        else:
            total += WIDTH_TABLE.columns(code)
    return total


def tool_caret(error):
    """The plug-in's message with its caret moved to where the tool puts it: the
    plug-in counts a column for each UTF-16 unit before the fault, a terminal
    the columns of the characters."""
    match = re.fullmatch(r"(.*\n\n)(.*)\n( *)\^", error, re.S)
    if not match:
        return error
    echo = match.group(2)
    units = len(match.group(3))
    before = echo.encode("utf-16-le")[:2 * units].decode("utf-16-le")
    return match.group(1) + echo + "\n" + " " * columns(before) + "^"


def tool_environment():
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "TZ")}
    environment.update(TZ="UTC", LC_ALL="C.UTF-8")
    return environment


def shape_problems(row):
    """What is wrong with the row as a row of the table, empty when nothing."""
    problems = []
    if not isinstance(row, dict) or not set(row) <= {"d", "f", "out", "err", "platform"}:
        return [f"not a row of d, f and out, err or platform: {row!r}"]
    if not isinstance(row.get("d"), str) or row["d"] == "":
        problems.append("d must be a non-empty string (the page reads an empty one as *)")
    if not isinstance(row.get("f"), str):
        problems.append("f must be a string")
    answers = [k for k in ("out", "err", "platform") if k in row]
    if len(answers) != 1:
        problems.append("a row has exactly one of out, err and platform")
    elif "platform" in row and row["platform"] is not True:
        problems.append("platform must be true")
    elif answers[0] in ("out", "err") and not isinstance(row[answers[0]], str):
        problems.append(f"{answers[0]} must be a string")
    for key in ("d", "f", "out", "err"):
        value = row.get(key)
        if not isinstance(value, str):
            continue
        if "\0" in value:
            problems.append(f"{key} holds a NUL")
        try:
            value.encode("utf-8")
        except UnicodeEncodeError:
            problems.append(f"{key} holds a lone surrogate")
    # A text input drops line breaks, so the page could not be given them.
    for key in ("d", "f"):
        if isinstance(row.get(key), str) and ("\n" in row[key] or "\r" in row[key]):
            problems.append(f"{key} holds a line break")
    return problems


def message_patterns():
    """Each message text of calendar/errors.cpp as a regular expression."""
    with open(os.path.join(TOP, "calendar", "errors.cpp"), encoding="utf-8") as f:
        source = f.read()
    block = source[source.index("MessageTexts[] = {"):]
    block = block[:block.index("};")]
    # The messages of texts read with input formats: no argument of the plug-in
    # gives them.
    block = block.split("// Only a front end that reads texts with input formats")[0]
    patterns = {}
    for literal in re.findall(r'u"((?:[^"\\]|\\.)*)"', block):
        if not literal or literal in TOOL_ONLY:
            continue
        text = literal.replace("\\n", "\n")
        expression = re.escape(text)
        for value, digits in ((re.escape("%02u"), r"\d{2,}"), (re.escape("%+d"), r"[+-]\d+"),
                              (re.escape("%u"), r"\d+")):
            expression = expression.replace(value, digits)
        # A message is followed by its echo and caret, or nothing.
        patterns[text] = re.compile(expression + r"(\n\n.*\n *\^)?", re.S)
    return patterns


def main():
    if len(sys.argv) != 2:
        print("usage: run_calls.py TOOL", file=sys.stderr)
        return 2
    tool = sys.argv[1]
    with open(TABLE, encoding="utf-8") as f:
        rows = json.load(f)
    environment = tool_environment()

    failures = 0
    seen = set()
    for index, row in enumerate(rows):
        problems = shape_problems(row)
        if not problems:
            if (row["d"], row["f"]) in seen:
                problems.append("the same d and f as an earlier row")
            seen.add((row["d"], row["f"]))
        if not problems:
            text = (row["d"] + "," + row["f"]).encode("utf-8")
            run = subprocess.run([tool, "-t", text], capture_output=True, env=environment, timeout=60)
            output = run.stdout.decode("utf-8", "backslashreplace")
            error = run.stderr.decode("utf-8", "backslashreplace")
            units = len(row.get("out", "").encode("utf-16-le")) // 2
            if "out" in row and units >= LONGEST_RESULT - 1 and run.returncode == 1 and error == CUT_MESSAGE:
                expected_status, expected_out, expected_err = 1, "", CUT_MESSAGE
            elif "platform" in row:
                expected_status, expected_out, expected_err = 0, None, ""
            elif "out" in row:
                expected_status, expected_out, expected_err = 0, row["out"] + "\n", ""
            else:
                expected_status, expected_out, expected_err = 1, "", "horalux: " + tool_caret(row["err"]) + "\n"
            if run.returncode != expected_status:
                problems.append(f"exit status {run.returncode}, expected {expected_status}")
            if expected_out is None:
                if output in ("", "\n"):
                    problems.append("no output")
            elif output != expected_out:
                problems.append(f"standard output {output!r}, expected {expected_out!r}")
            if error != expected_err:
                problems.append(f"standard error {error!r}, expected {expected_err!r}")
        if problems:
            failures += 1
            print(f"FAIL row {index}: {row.get('d')!r} , {row.get('f')!r}" if isinstance(row, dict)
                  else f"FAIL row {index}")
            for problem in problems:
                print(f"  {problem}")

    errors = [row["err"] for row in rows if isinstance(row, dict) and isinstance(row.get("err"), str)]
    for message, pattern in message_patterns().items():
        if not any(pattern.fullmatch(e) for e in errors):
            failures += 1
            print(f"FAIL no row gives the message {message!r}")

    print(f"{len(rows)} calls, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
