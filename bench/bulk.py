#!/usr/bin/env python3
"""The bulk benchmark: many date-times from a file, one result line each, by the
native tool `horalux -f FILE FORMAT`, GNU `date -f FILE +FORMAT` and a Python
datetime loop (bench/bulk_python.py), in three runs: the long format in C.UTF-8
and in fr_FR.UTF-8 (TZ=UTC), and `%s %z` in Europe/Paris, where each line needs
the zone in force at its own date-time.

usage: bulk.py --horalux PATH --work DIR --out JSON [--lines N] [--rounds N]
               [--count-lines N] [--locpath DIR]

  --horalux      the native tool to measure
  --work         where the input, the outputs and the callgrind files go
  --out          the JSON results, for bench/report.py
  --lines        date-times in the input (200,000)
  --rounds       timed rounds (15); each round runs every program in every
                 locale once, in turn, starting one further on each round
  --count-lines  lines of the input counted under callgrind (20,000)
  --locpath      LOCPATH for fr_FR.UTF-8, when it is compiled into a folder
                 rather than installed

The input is random: days uniform from 1601-01-01 to 9999-12-31 and seconds
uniform over the day, from a fixed seed, written as `2024-03-05 13:05:09`, which
all three read. The zone run leaves out the local times that Europe/Paris skips
or repeats (a few dozen), which the three resolve or refuse each in its own
way, so that every line has one answer. Before timing, every output must hold the same text in every
field that the three share (see Compare) and must use the locale's day and
month names, so that a program that silently fell back to English fails the
run. Then each round times whole processes (start-up included), each writing
its standard output to a file. Instructions per line come from callgrind: the
count over --count-lines lines less the count over an empty input, so that the
start-up is left out.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import time

FORMAT = "%A %d %B %Y %H:%M:%S %j %V %G %u %w %p"
FIELDS = len(FORMAT.split(" "))  # none of the names has a space; %p comes last
ZONE_FORMAT = "%s %z"
ZONE = "Europe/Paris"
SEED = 20240305
# Each run: its name, locale, zone and format.
RUNS = [
    ("C.UTF-8", "C.UTF-8", "UTC", FORMAT),
    ("fr_FR.UTF-8", "fr_FR.UTF-8", "UTC", FORMAT),
    (ZONE, "C.UTF-8", ZONE, ZONE_FORMAT),
]
PROGRAMS = ["horalux", "date", "python"]
PYTHON = "/usr/bin/python3"  # Debian's, which tools/install-deps installs
HERE = os.path.dirname(os.path.abspath(__file__))

# The names that show that a program writes in the locale asked for.
NAMES = {
    "C.UTF-8": (
        {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December"},
    ),
    "fr_FR.UTF-8": (
        {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
        {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
         "octobre", "novembre", "décembre"},
    ),
}


def log(text):
    print(text, file=sys.stderr, flush=True)


def generate(path, lines):
    """Writes `lines` random date-times; random() alone, whose sequence for a seed
    Python keeps from version to version."""
    import datetime
    import random

    r = random.Random(SEED)
    first = datetime.date(1601, 1, 1).toordinal()
    days = datetime.date(9999, 12, 31).toordinal() - first + 1
    with open(path, "w", encoding="ascii") as f:
        for _ in range(lines):
            d = datetime.date.fromordinal(first + int(r.random() * days))
            s = int(r.random() * 86400)
            f.write(f"{d.year:04d}-{d.month:02d}-{d.day:02d} {s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d}\n")


def single_answer(path, kept_path, zone):
    """Copies the lines of `path` whose local time `zone` neither skips nor
    repeats to `kept_path`."""
    import datetime
    from zoneinfo import ZoneInfo

    tz = ZoneInfo(zone)
    kept = 0
    with open(path, encoding="ascii") as lines, open(kept_path, "w", encoding="ascii") as out:
        for line in lines:
            local = datetime.datetime.fromisoformat(line.rstrip("\n"))
            first, second = local.replace(tzinfo=tz, fold=0), local.replace(tzinfo=tz, fold=1)
            back = first.astimezone(datetime.timezone.utc).astimezone(tz).replace(tzinfo=None)
            if first.utcoffset() == second.utcoffset() and back == local:
                out.write(line)
                kept += 1
    return kept


def command(program, horalux, path, fmt):
    if program == "horalux":
        return [horalux, "-f", path, fmt]
    if program == "date":
        return ["date", "-f", path, "+" + fmt]
    return [PYTHON, os.path.join(HERE, "bulk_python.py"), path, fmt]


def environment(locale_name, zone, locpath):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "LOCPATH")}
    env.update(TZ=zone, LANG=locale_name, LC_ALL=locale_name)
    if locpath and locale_name != "C.UTF-8":
        env["LOCPATH"] = locpath
    return env


def run(argv, env, out_path):
    """Runs one process with its standard output to `out_path`; returns the wall
    time and the CPU time (user and system) in seconds."""
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(argv, stdout=out, stdin=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"bulk: {' '.join(argv)} exited with {process.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


def compare_zone(dates, outputs):
    """Checks that the three write the same seconds and offset on every line.
    Python writes the seconds of an offset that has them (Paris Mean Time,
    +00:09:21, is +000921); the C library leaves them out."""
    problems = [f"{p}: {len(outputs[p])} lines for {len(dates)} date-times" for p in PROGRAMS
                if len(outputs[p]) != len(dates)]
    if problems:
        return problems
    for i, date_time in enumerate(dates):
        seconds, offset = outputs["python"][i].split(" ")
        python = f"{seconds} {offset[:5]}"
        if outputs["horalux"][i] != outputs["date"][i] or python != outputs["date"][i]:
            problems.append(f"line {i + 1} ({date_time}): {[outputs[p][i] for p in PROGRAMS]}")
        if len(problems) >= 5:
            break
    return problems


def compare(locale_name, dates, outputs):
    """Checks the outputs line by line. Every field but %p must be the same text in
    all three. %p: date and Python write the C library's designator; horalux writes
    the same, but AM or PM where the locale's is empty (glibc's fr_FR has none).
    Returns a list of problems."""
    problems = []
    days, months = NAMES[locale_name]
    seen_days = {p: set() for p in PROGRAMS}
    seen_months = {p: set() for p in PROGRAMS}
    for p in PROGRAMS:
        if len(outputs[p]) != len(dates):
            problems.append(f"{p}: {len(outputs[p])} lines for {len(dates)} date-times")
    if problems:
        return problems
    for i, date_time in enumerate(dates):
        fields = {p: outputs[p][i].split(" ") for p in PROGRAMS}
        if any(len(f) != FIELDS for f in fields.values()):
            problems.append(f"line {i + 1} ({date_time}): not {FIELDS} fields: {[outputs[p][i] for p in PROGRAMS]}")
        else:
            shared = {p: f[:-1] for p, f in fields.items()}
            designator = fields["date"][-1] or ("AM" if int(date_time[11:13]) < 12 else "PM")
            if (shared["horalux"] != shared["date"] or shared["python"] != shared["date"]
                    or fields["python"][-1] != fields["date"][-1] or fields["horalux"][-1] != designator):
                problems.append(f"line {i + 1} ({date_time}): {[outputs[p][i] for p in PROGRAMS]}")
            for p, f in fields.items():
                seen_days[p].add(f[0])
                seen_months[p].add(f[2])
        if len(problems) >= 5:
            break
    for p in PROGRAMS:
        if seen_days[p] != days or seen_months[p] != months:
            problems.append(f"{p} does not write the names of {locale_name}: "
                            f"{sorted(seen_days[p])[:7]}, {sorted(seen_months[p])[:12]}")
    return problems


def instructions(argv, env, work, tag):
    """Instructions of one run under callgrind."""
    dump = os.path.join(work, f"callgrind.out.{tag}")
    result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={dump}"] + argv,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    os.remove(dump)
    found = re.search(r"I\s+refs:\s+([\d,]+)", result.stderr)
    if result.returncode != 0 or not found:
        raise SystemExit(f"bulk: callgrind of {' '.join(argv)} failed:\n{result.stderr}")
    return int(found.group(1).replace(",", ""))


def first_line(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True).stdout.splitlines()[0].strip()
    except Exception:
        return "?"


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--horalux", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--lines", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--count-lines", type=int, default=20000)
    parser.add_argument("--locpath", default="")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    horalux = os.path.abspath(args.horalux)

    data = os.path.join(work, "date-times.txt")
    generate(data, args.lines)
    zone_data = os.path.join(work, "date-times-zone.txt")
    zone_lines = single_answer(data, zone_data, ZONE)
    inputs = {}
    for name, _, zone, _ in RUNS:
        path = zone_data if zone != "UTC" else data
        with open(path, encoding="ascii") as f:
            inputs[name] = (path, f.read().splitlines())
    jobs = [(p, run_) for run_ in RUNS for p in PROGRAMS]

    def job_command(job, path=None):
        program, (name, _, _, fmt) = job
        return command(program, horalux, path or inputs[name][0], fmt)

    def job_environment(job):
        _, (_, loc, zone, _) = job
        return environment(loc, zone, args.locpath)

    outputs = {job: os.path.join(work, f"out-{job[0]}-{job[1][0].replace('/', '-')}.txt") for job in jobs}

    # The outputs agree and are in the locale asked for; this also warms the
    # page cache with the input and the programs.
    for run_ in RUNS:
        name, loc, zone, _ = run_
        texts = {}
        for p in PROGRAMS:
            run(job_command((p, run_)), job_environment((p, run_)), outputs[(p, run_)])
            with open(outputs[(p, run_)], encoding="utf-8") as f:
                texts[p] = f.read().splitlines()
        dates = inputs[name][1]
        problems = compare_zone(dates, texts) if zone != "UTC" else compare(loc, dates, texts)
        if problems:
            raise SystemExit(f"bulk: the outputs differ in {name}:\n  " + "\n  ".join(problems))
        log(f"bulk: {name}: {len(dates):,} lines, the same in the fields the three share; "
            f"first: {texts['horalux'][0]!r}")

    walls = {job: [] for job in jobs}
    cpus = {job: [] for job in jobs}
    for r in range(args.rounds):
        for k in range(len(jobs)):
            job = jobs[(r + k) % len(jobs)]
            wall, cpu = run(job_command(job), job_environment(job), outputs[job])
            walls[job].append(wall)
            cpus[job].append(cpu)
    for path in outputs.values():
        os.remove(path)

    empty = os.path.join(work, "empty.txt")
    open(empty, "w").close()
    counted = {}
    for job in jobs:
        name = job[1][0]
        sliced = os.path.join(work, "date-times-counted.txt")
        with open(sliced, "w", encoding="ascii") as f:
            f.write("".join(line + "\n" for line in inputs[name][1][: args.count_lines]))
        env = job_environment(job)
        tag = f"{job[0]}.{name.replace('/', '-')}"
        full = instructions(job_command(job, sliced), env, work, tag)
        none = instructions(job_command(job, empty), env, work, tag + ".empty")
        counted[job] = (full - none) / args.count_lines

    results = {}
    for run_ in RUNS:
        name = run_[0]
        lines = len(inputs[name][1])
        results[name] = {}
        for p in PROGRAMS:
            median = statistics.median(walls[(p, run_)])
            results[name][p] = {
                "seconds": walls[(p, run_)],
                "median_seconds": median,
                "median_cpu_seconds": statistics.median(cpus[(p, run_)]),
                "lines_per_second": lines / median,
                "instructions_per_line": counted[(p, run_)],
            }
        for p in PROGRAMS:
            base = results[name]["date"]
            results[name][p]["x_date"] = results[name][p]["lines_per_second"] / base["lines_per_second"]
            results[name][p]["instructions_x_date"] = (results[name][p]["instructions_per_line"]
                                                       / base["instructions_per_line"])
        log("bulk: " + name + ": " + ", ".join(
            f"{p} {results[name][p]['lines_per_second']:,.0f} lines/s" for p in PROGRAMS))

    out = {
        "lines": args.lines,
        "zone_lines": zone_lines,
        "seed": SEED,
        "years": [1601, 9999],
        "format": FORMAT,
        "zone": ZONE,
        "zone_format": ZONE_FORMAT,
        "rounds": args.rounds,
        "count_lines": args.count_lines,
        "locales_compiled": bool(args.locpath),
        "programs": {
            "horalux": first_line([horalux, "--version"]),
            "date": first_line(["date", "--version"]),
            "python": first_line([PYTHON, "--version"]),
        },
        "results": results,
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(out, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
