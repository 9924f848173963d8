#!/usr/bin/python3
"""The library's SQLite face: horalux(t, FORMAT) beside SQLite's own
strftime(FORMAT, t) over the same table, in one process of Debian's Python with
the extension loaded into its sqlite3 module.

usage: library_sqlite.py --extension horalux.so --out JSON [--rows N] [--rounds N]

  --extension  the extension to measure (bench/run builds build/bench-native/sqlite/horalux.so)
  --out        the JSON results, for bench/report.py
  --rows       rows of the table (1,000,000)
  --rounds     timed runs of each query (7); the best counts

An in-memory table holds N texts of SQLite's own form, `2024-03-05 13:05:09`,
uniform over the years 1990 to 2059 from a fixed seed. For each case, horalux()
and strftime() are first given the same format (or the nearest one that both
write the same) and must agree on every row; then each query

    SELECT sum(length(FUNCTION(...))) FROM dates

runs in turn with the same scan over length(t) alone, which reads the rows and
calls no date function, each round starting one further on, and the best wall
time of the rounds counts. Both functions read the text and write the format:
SQLite's strftime() parses the text into a Julian day number and writes it;
horalux() reads it as the plug-in's language and writes it through the library.
"""
import argparse
import calendar
import json
import os
import platform
import random
import sqlite3
import sys
import time

SEED = 20240305
YEARS = (1990, 2059)

# (case, horalux's format, strftime's format): the same text from both.
CASES = [
    ("iso", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%dT%H:%M:%S"),
    ("ordinal", "%j %H:%M", "%j %H:%M"),
    ("epoch", "%s", "%s"),
]


def make_table(db, rows):
    """The table `dates` of `rows` texts, made by SQLite's datetime() from seconds
    that Python draws, so that the texts are SQLite's own."""
    draw = random.Random(SEED)
    start = calendar.timegm((YEARS[0], 1, 1, 0, 0, 0))
    end = calendar.timegm((YEARS[1] + 1, 1, 1, 0, 0, 0))
    db.execute("CREATE TEMP TABLE seconds(s INTEGER)")
    db.executemany("INSERT INTO seconds VALUES (?)", ((draw.randrange(start, end),) for _ in range(rows)))
    db.execute("CREATE TABLE dates AS SELECT datetime(s, 'unixepoch') AS t FROM seconds")
    db.execute("DROP TABLE seconds")
    return db.execute("SELECT t FROM dates LIMIT 1").fetchone()[0]


def timed(db, sql):
    begin = time.perf_counter()
    db.execute(sql).fetchone()
    return time.perf_counter() - begin


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--extension", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=7)
    options = parser.parse_args()

    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(os.path.abspath(options.extension))
    db.enable_load_extension(False)
    example = make_table(db, options.rows)
    load = os.getloadavg()[0]

    cases = []
    for name, ours, theirs in CASES:
        differ = db.execute("SELECT count(*), min(t) FROM dates WHERE horalux(t, ?) IS NOT strftime(?, t)",
                            (ours, theirs)).fetchone()
        if differ[0] != 0:
            raise SystemExit(f"{name}: horalux({differ[1]!r}, {ours!r}) is not strftime({theirs!r}) on "
                             f"{differ[0]} rows")
        queries = {
            "horalux": f"SELECT sum(length(horalux(t, '{ours}'))) FROM dates",
            "strftime": f"SELECT sum(length(strftime('{theirs}', t))) FROM dates",
        }
        queries["scan"] = "SELECT sum(length(t)) FROM dates"
        times = {key: [] for key in queries}
        for round_number in range(options.rounds):
            order = list(queries)
            order = order[round_number % len(order):] + order[:round_number % len(order)]
            for key in order:
                times[key].append(timed(db, queries[key]))
        times = {key: min(values) for key, values in times.items()}
        scan = times["scan"]
        example_result = db.execute("SELECT horalux(?, ?)", (example, ours)).fetchone()[0]
        cases.append({
            "case": name,
            "horalux_format": ours,
            "strftime_format": theirs,
            "example": example,
            "example_result": example_result,
            "horalux_seconds": times["horalux"],
            "strftime_seconds": times["strftime"],
            "scan_seconds": scan,
            "horalux_ns_per_row": times["horalux"] / options.rows * 1e9,
            "strftime_ns_per_row": times["strftime"] / options.rows * 1e9,
            "scan_ns_per_row": scan / options.rows * 1e9,
            "horalux_x_strftime": times["horalux"] / times["strftime"],
        })
        print(f"library/sqlite {name}: horalux {times['horalux']:.3f} s, strftime {times['strftime']:.3f} s, "
              f"scan {scan:.3f} s", file=sys.stderr)

    result = {
        "face": "sqlite",
        "rows": options.rows,
        "rounds": options.rounds,
        "seed": SEED,
        "years": list(YEARS),
        "sqlite": sqlite3.sqlite_version,
        "python": platform.python_version(),
        "load": f"{load:.2f}",
        "cases": cases,
        "targets": [{"target": f"SQLite: `horalux()` no slower than `strftime()`, `{c['horalux_format']}`: "
                               f"time over the table × `strftime()`'s",
                     "measured": c["horalux_x_strftime"], "limit": 1.0, "at_least": False, "note": ""}
                    for c in cases],
    }
    with open(options.out, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
