#!/usr/bin/env python3
"""Runs the table of tool cases (tests/tool/cases.py) against one build of the tool.

    run_cases.py --locales DIR TOOL                     the native horalux
    run_cases.py --locales DIR --wine PREFIX TOOL.exe   horalux.exe under Wine

Each case runs in a pinned environment (TZ=UTC, LC_ALL=C.UTF-8, LOCPATH=DIR for
the locales that tests/compile with tools/make-locales) changed as the case says;
a case with `clear_env` runs as under `env -i`, with only LOCPATH (and the
sanitizers' options) beside its own variables. A case with `date` also runs GNU date with those arguments in the same
environment, which must write the case's standard output too (in `date_charset`,
UTF-8 unless the case says otherwise).
Exit status 1 when any case differs; each difference is printed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases import CASES  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Found before any case's environment, which may have no PATH.
DATE = shutil.which("date")


def encode(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


def substitute(value, path, folder):
    if isinstance(value, bytes):
        return value.replace(b"{file}", path.encode("utf-8")).replace(b"{folder}", folder.encode("utf-8"))
    return value.replace("{file}", path).replace("{folder}", folder)


def run_case(case, command, windows, locales, folder):
    """Returns a list of what differs, empty when the case passes."""
    expected = dict(case)
    if windows:
        expected.update(case.get("windows", {}))
    file_path = os.path.join(folder, "input.txt")
    with open(file_path, "wb") as f:
        f.write(case.get("file", b""))
    inputs = [file_path]
    if "file_name" in case:
        inputs.append(os.path.join(os.fsencode(folder), case["file_name"]))
        with open(inputs[-1], "wb") as f:
            f.write(case.get("file", b""))
    if case.get("mtime") is not None:
        for path in inputs:
            os.utime(path, ns=(case["mtime"], case["mtime"]))
    # Windows sees the Linux file system through drive Z:.
    given_path = "Z:" + file_path.replace("/", "\\") if windows else file_path
    given_folder = given_path.rsplit("\\" if windows else "/", 1)[0]
    arguments = [substitute(encode(a), given_path, given_folder) for a in case["args"]]

    if case.get("clear_env"):
        # The sanitizers' settings belong to the build under test, not to the case.
        environment = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}
        environment.update(LOCPATH=locales)
    else:
        environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "TZ")}
        environment.update(TZ="UTC", LC_ALL="C.UTF-8", LOCPATH=locales, WINEDEBUG="-all")
    environment.update(case.get("env", {}))
    stdout_target = case.get("stdout")
    with open(stdout_target, "wb") if stdout_target else open(os.devnull, "rb") as target:
        run = subprocess.run(command + arguments, input=case.get("stdin", b""),
                             stdout=target if stdout_target else subprocess.PIPE, stderr=subprocess.PIPE,
                             env=environment, timeout=120)
    output = run.stdout or b""
    error = run.stderr

    problems = []
    if windows:
        # Every line of the Windows tool ends in CR LF.
        for name, data in (("standard output", output), ("standard error", error)):
            if data.count(b"\n") != data.count(b"\r\n"):
                problems.append(f"{name} has a line end without CR")
        output = output.replace(b"\r\n", b"\n")
        error = error.replace(b"\r\n", b"\n")
    output = output.decode("utf-8", "backslashreplace")
    error = error.decode("utf-8", "backslashreplace")

    if run.returncode != expected.get("status", 0):
        problems.append(f"exit status {run.returncode}, expected {expected.get('status', 0)}")
    if "out_regex" in expected:
        if not re.fullmatch(expected["out_regex"], output):
            problems.append(f"standard output {output[:300]!r} does not match {expected['out_regex']!r}")
    elif output != substitute(expected.get("out", ""), given_path, given_folder):
        problems.append(f"standard output {output[:300]!r}, "
                        f"expected {substitute(expected.get('out', ''), given_path, given_folder)[:300]!r}")
    if "err_regex" in expected:
        if not re.fullmatch(expected["err_regex"], error):
            problems.append(f"standard error {error[:300]!r} does not match {expected['err_regex']!r}")
    elif error != substitute(expected.get("err", ""), given_path, given_folder):
        problems.append(f"standard error {error[:300]!r}, "
                        f"expected {substitute(expected.get('err', ''), given_path, given_folder)[:300]!r}")
    if "date" in case and not windows:
        reference = subprocess.run([DATE] + [substitute(encode(a), file_path, folder) for a in case["date"]],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, timeout=120)
        written = reference.stdout.decode(case.get("date_charset", "utf-8"), "backslashreplace")
        if reference.returncode != 0 or written != expected.get("out", ""):
            problems.append(f"GNU date writes {written[:300]!r} (exit status {reference.returncode}), "
                            f"expected {expected.get('out', '')[:300]!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--locales", required=True)
    parser.add_argument("--wine", metavar="PREFIX")
    parser.add_argument("tool")
    options = parser.parse_args()
    windows = options.wine is not None
    command = [os.path.join(TOP, "tools", "wine-run"), options.wine, options.tool] if windows else [options.tool]

    failures = 0
    count = 0
    with tempfile.TemporaryDirectory() as folder:
        for case in CASES:
            if windows and case.get("native_only"):
                continue
            count += 1
            problems = run_case(case, command, windows, os.path.abspath(options.locales), folder)
            if problems:
                failures += 1
                print(f"FAIL {case['name']}")
                for problem in problems:
                    print(f"  {problem}")
    print(f"{count} cases, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
