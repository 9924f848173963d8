#!/usr/bin/env python3
"""The reading benchmark: a file of date-times read and written again, one result
a line, by the native tool beside dateutils' dconv and GNU date or Python, in
three rows, each on the same instants:

  apache  Apache's common log time, `05/Mar/2024:13:05:09 +0100`, to `%F %T`:
          `horalux -f - -i '%d/%b/%Y:%H:%M:%S %z' '%F %T'`, dconv, and a Python
          strptime and strftime loop (bench/reading_python.py);
  iso     ISO 8601, `2024-03-05 13:05:09`, to the long format: `horalux -f -`,
          dconv and `date -f -`;
  epoch   `@1709643909` to `%F %T`: `horalux -f -`, `date -f -` and `dconv -i %s`.

usage: reading.py --horalux PATH --bench PATH --work DIR --out JSON [--lines N]
                  [--rounds N] [--repetitions N] [--min-time S]

  --horalux      the native tool to measure
  --bench        horalux_bench, whose case read/ROW times the core alone on the
                 same lines: the line read as the tool reads it and written
  --work         where the inputs and the outputs go
  --out          the JSON results, for bench/report.py
  --lines        lines of each input (200,000)
  --rounds       timed rounds (15); each round runs every program of every row
                 once, in turn, starting one further on each round
  --repetitions  Google Benchmark repetitions of each core case (7)
  --min-time     Google Benchmark's minimum time of a repetition, seconds (0.5)

Every program runs with TZ=UTC in C.UTF-8, its input on standard input and its
output to a file. The instants are uniform over the years 1990 to 2059 from a
fixed seed; the log times carry a random offset, a multiple of 15 minutes from
-12:00 to +14:00, and stand in that offset's local time. An offset read makes the
value a UTC moment, which horalux and Python write in the local zone (UTC here)
and dconv in its output zone, UTC unless --zone names another; so all of them
write the instant itself. dconv 0.4.10 has no `%z` among its input conversions:
its `%Z` reads the offset, with or without a colon.

Before timing, every program's output must be the generator's own text for every
line, or the run fails. One exception, for the same work: dconv writes `%w` as two
digits and Sunday as 07 (its manual says 00), so its last field of the long
format is compared as a weekday number. A row's horalux is left out, with the
tool's message, when the tool refuses the row's first line (a tool without `-i`,
or without `@SECONDS`); the core's case likewise when the core refuses it.

Lines per second are the lines over the best wall time of the rounds (whole
processes, start-up included); the ratio is to dconv's. The core's ns per line
is the best repetition of its Google Benchmark case, and the tool's ns per line
its best wall time over the lines.
"""
import argparse
import datetime
import json
import os
import random
import shlex
import statistics
import subprocess
import time

from bulk import first_line, log  # the bulk section's, beside this file

SEED = 20240305
YEARS = (1990, 2059)
APACHE_INPUT = "%d/%b/%Y:%H:%M:%S %z"
DCONV_APACHE_INPUT = "%d/%b/%Y:%H:%M:%S %Z"
SHORT = "%F %T"
LONG = "%A %d %B %Y %H:%M:%S %j %V %G %u %w"
PYTHON = "/usr/bin/python3"  # Debian's, which tools/install-deps installs
DCONV = "dateutils.dconv"  # Debian's name for dateutils' dconv
HERE = os.path.dirname(os.path.abspath(__file__))

# Each row: its name, its input file, the format it writes, the tool's input
# format (None: none), and each program's arguments after its name. The first
# program is the tool; dconv is every row's base.
ROWS = [
    ("apache", "apache.txt", SHORT, APACHE_INPUT, {
        "horalux": ["-f", "-", "-i", APACHE_INPUT, SHORT],
        "dconv": ["-i", DCONV_APACHE_INPUT, "-f", SHORT],
        "python": [os.path.join(HERE, "reading_python.py"), APACHE_INPUT, SHORT],
    }),
    ("iso", "iso.txt", LONG, None, {
        "horalux": ["-f", "-", LONG],
        "dconv": ["-f", LONG],
        "date": ["-f", "-", "+" + LONG],
    }),
    ("epoch", "epoch.txt", SHORT, None, {
        "horalux": ["-f", "-", SHORT],
        "dconv": ["-i", "%s", "-f", SHORT],
        "date": ["-f", "-", "+" + SHORT],
    }),
]


def generate(work, lines):
    """Writes every row's input and the text that each line must give, from one
    sequence of instants; random() alone, whose sequence for a seed Python keeps
    from version to version. Returns {row: expected lines}."""
    r = random.Random(SEED)
    utc = datetime.timezone.utc
    first = int(datetime.datetime(YEARS[0], 1, 1, tzinfo=utc).timestamp())
    span = int(datetime.datetime(YEARS[1] + 1, 1, 1, tzinfo=utc).timestamp()) - first
    inputs = {"apache": [], "iso": [], "epoch": []}
    expected = {"apache": [], "iso": [], "epoch": []}
    for _ in range(lines):
        seconds = first + int(r.random() * span)
        offset = (int(r.random() * 105) - 48) * 15  # minutes, -12:00 to +14:00
        instant = datetime.datetime.fromtimestamp(seconds, utc)
        local = instant + datetime.timedelta(minutes=offset)
        sign = "+" if offset >= 0 else "-"
        # The names of the C locale, which strftime uses until setlocale is called.
        inputs["apache"].append(local.strftime("%d/%b/%Y:%H:%M:%S ") + f"{sign}{abs(offset) // 60:02d}"
                                f"{abs(offset) % 60:02d}")
        inputs["iso"].append(instant.strftime("%Y-%m-%d %H:%M:%S"))
        inputs["epoch"].append(f"@{seconds}")
        short = instant.strftime("%Y-%m-%d %H:%M:%S")
        expected["apache"].append(short)
        expected["epoch"].append(short)
        year, week, weekday = instant.isocalendar()
        expected["iso"].append(instant.strftime("%A %d %B %Y %H:%M:%S %j ") +
                               f"{week:02d} {year} {weekday} {weekday % 7}")
    for name, file_name, _, _, _ in ROWS:
        with open(os.path.join(work, file_name), "w", encoding="ascii") as f:
            f.write("".join(line + "\n" for line in inputs[name]))
    return expected


def argv_of(program, arguments, horalux):
    head = {"horalux": [horalux], "dconv": [DCONV], "date": ["date"], "python": [PYTHON]}[program]
    return head + arguments


def shown_command(program, arguments):
    """The command as the report shows it, the script named from the project's root."""
    head = {"horalux": ["horalux"], "dconv": [DCONV], "date": ["date"], "python": ["python3"]}[program]
    return shlex.join(head + [os.path.relpath(a, os.path.dirname(HERE)) if a.startswith(HERE) else a
                              for a in arguments])


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "LOCPATH")}
    env.update(TZ="UTC", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return env


def run(argv, in_path, out_path, check=True):
    """Runs one process, its standard input from `in_path` and its output to
    `out_path`; returns the exit status, the wall time and the CPU time (user and
    system) in seconds, and its standard error."""
    with open(in_path, "rb") as source, open(out_path, "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(argv, stdin=source, stdout=out, stderr=subprocess.PIPE, env=environment())
        error = process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    status = os.waitstatus_to_exitcode(status)
    text = error.decode("utf-8", "replace")
    if check and (status != 0 or text):
        raise SystemExit(f"reading: {' '.join(argv)} < {in_path} exited with {status}:\n{text}")
    return status, wall, usage.ru_utime + usage.ru_stime, text


def same_weekday_number(text, expected):
    """dconv's %w: two digits, Sunday as 07."""
    return text.isdigit() and int(text) % 7 == int(expected)


def compare(row, program, lines, expected):
    """The problems of one output against the expected text, at most five."""
    if len(lines) != len(expected):
        return [f"{len(lines)} lines for {len(expected)}"]
    problems = []
    for i, (line, want) in enumerate(zip(lines, expected)):
        if row == "iso" and program == "dconv":
            head, _, weekday = line.rpartition(" ")
            want_head, _, want_weekday = want.rpartition(" ")
            same = head == want_head and same_weekday_number(weekday, want_weekday)
        else:
            same = line == want
        if not same:
            problems.append(f"line {i + 1}: {line!r}, not {want!r}")
            if len(problems) == 5:
                break
    return problems


def probe(argv, in_path, work):
    """The tool's message when it refuses the first line of `in_path`, else None."""
    first = os.path.join(work, "first-line.txt")
    with open(in_path, encoding="ascii") as f, open(first, "w", encoding="ascii") as out:
        out.write(f.readline())
    status, _, _, error = run(argv, first, os.path.join(work, "first-out.txt"), check=False)
    return None if status == 0 else (error.strip().splitlines() or [f"exit status {status}"])[0]


def core_arguments(bench, name, path, fmt, input_format):
    argv = [bench, f"--read-case={name}", f"--read-lines={path}", f"--read-format={fmt}"]
    return argv + ([f"--read-input={input_format}"] if input_format else [])


def core_case(bench, name, path, fmt, input_format, expected, work, repetitions, min_time):
    """The core's case read/NAME: checked against the expected text, then timed.
    Returns (best ns per line, all repetitions' ns per line, None) or (None, [],
    the core's message) when it refuses the first line."""
    argv = core_arguments(bench, name, path, fmt, input_format)
    results = os.path.join(work, f"core-{name}.txt")
    checked = subprocess.run(argv + [f"--read-results={results}"], capture_output=True, text=True,
                             env=environment())
    with open(results, encoding="utf-8") as f:
        lines = f.read().splitlines()
    os.remove(results)
    if checked.returncode != 0:
        if not lines:
            return None, [], checked.stderr.strip() or f"exit status {checked.returncode}"
        raise SystemExit(f"reading: the core refused a line of {name} after {len(lines)}:\n{checked.stderr}")
    problems = compare(name, "core", lines, expected)
    if problems:
        raise SystemExit(f"reading: the core's {name} differs:\n  " + "\n  ".join(problems))
    out = os.path.join(work, f"core-{name}.json")
    timed = subprocess.run(argv + [f"--benchmark_repetitions={repetitions}", f"--benchmark_min_time={min_time}",
                                   f"--benchmark_out={out}", "--benchmark_out_format=json"],
                           capture_output=True, text=True, env=environment())
    if timed.returncode != 0:
        raise SystemExit(f"reading: the core's case {name} failed:\n{timed.stderr}")
    with open(out, encoding="utf-8") as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
    unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times = [b["real_time"] * unit[b.get("time_unit", "ns")] for b in runs]
    return min(times), times, None


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--horalux", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--lines", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--min-time", default="0.5")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    horalux = os.path.abspath(args.horalux)
    bench = os.path.abspath(args.bench)

    expected = generate(work, args.lines)
    inputs = {name: os.path.join(work, file_name) for name, file_name, _, _, _ in ROWS}
    skipped = {}
    jobs = []
    for name, _, _, _, programs in ROWS:
        for program, arguments in programs.items():
            argv = argv_of(program, arguments, horalux)
            if program == "horalux":
                refused = probe(argv, inputs[name], work)
                if refused is not None:
                    skipped[name] = refused
                    log(f"reading: {name}: horalux left out: it refuses the first line: {refused}")
                    continue
            jobs.append((name, program, argv))
    outputs = {job[:2]: os.path.join(work, f"out-{job[0]}-{job[1]}.txt") for job in jobs}

    # Every output is the expected text; this also warms the page cache with the
    # inputs and the programs.
    for name, program, argv in jobs:
        run(argv, inputs[name], outputs[(name, program)])
        with open(outputs[(name, program)], encoding="utf-8") as f:
            problems = compare(name, program, f.read().splitlines(), expected[name])
        if problems:
            raise SystemExit(f"reading: {name}: {program} differs:\n  " + "\n  ".join(problems))
    log("reading: every output is the expected text")

    walls = {job[:2]: [] for job in jobs}
    cpus = {job[:2]: [] for job in jobs}
    for r in range(args.rounds):
        for k in range(len(jobs)):
            name, program, argv = jobs[(r + k) % len(jobs)]
            _, wall, cpu, _ = run(argv, inputs[name], outputs[(name, program)])
            walls[(name, program)].append(wall)
            cpus[(name, program)].append(cpu)
    for path in outputs.values():
        os.remove(path)

    rows = {}
    for name, file_name, fmt, input_format, programs in ROWS:
        row = {"file": file_name, "example": open(inputs[name], encoding="ascii").readline().rstrip("\n"),
               "format": fmt, "input_format": input_format, "programs": {}}
        for program in programs:
            command = shown_command(program, programs[program])
            if (name, program) not in walls:
                row["programs"][program] = {"command": command, "skipped": skipped[name]}
                continue
            best = min(walls[(name, program)])
            row["programs"][program] = {
                "command": command,
                "seconds": walls[(name, program)],
                "best_seconds": best,
                "median_seconds": statistics.median(walls[(name, program)]),
                "best_cpu_seconds": min(cpus[(name, program)]),
                "lines_per_second": args.lines / best,
                "ns_per_line": best * 1e9 / args.lines,
            }
        base = row["programs"]["dconv"]["lines_per_second"]
        for result in row["programs"].values():
            if "lines_per_second" in result:
                result["x_dconv"] = result["lines_per_second"] / base
        core, times, refused = core_case(bench, name, inputs[name], fmt, input_format, expected[name], work,
                                         args.repetitions, args.min_time)
        row["core"] = {"ns_per_line": core, "repetitions": times}
        if refused is not None:
            row["core"]["skipped"] = refused
            log(f"reading: {name}: the core's case left out: it refuses the first line: {refused}")
        tool = row["programs"]["horalux"].get("ns_per_line")
        row["tool_x_core"] = tool / core if tool is not None and core is not None else None
        rows[name] = row
        log(f"reading: {name}: " + ", ".join(
            f"{p} {r['lines_per_second']:,.0f} lines/s" for p, r in row["programs"].items() if "lines_per_second" in r)
            + (f"; core {core:,.0f} ns/line" if core is not None else ""))

    out = {
        "lines": args.lines,
        "seed": SEED,
        "years": list(YEARS),
        "rounds": args.rounds,
        "repetitions": args.repetitions,
        "programs": {
            "horalux": first_line([horalux, "--version"]),
            "dconv": first_line([DCONV, "--version"]),
            "date": first_line(["date", "--version"]),
            "python": first_line([PYTHON, "--version"]),
        },
        "rows": rows,
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(out, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
