#!/usr/bin/env python3
"""Formats read once: the library's writers and readers beside the peers that do
the same work, counted in instructions per value under callgrind.

usage: prepared.py --bench horalux_prepared_bench --out JSON --work DIR [--count N]

  --bench  the program (bench/run builds build/bench-native/horalux_prepared_bench)
  --out    the JSON results, for bench/report.py
  --work   where callgrind's dumps are kept
  --count  random instants of the calendar's years, in UTC (1,000,000)

The program first checks that every case writes or reads what its peers do, over
the same values; then it runs all its cases in one process under callgrind, each
case's loop between client requests that zero the counters and dump them, so that
a dump's total divided by the count is the instructions per value. Instructions
are the same from run to run for the same program and inputs, whatever else the
machine does.
"""
import argparse
import glob
import json
import os
import re
import subprocess

# (case, label); the first of each group is the one the others are held to.
ROWS = [
    ("write-short/writer", "`%Y-%m-%d %H:%M:%S`: `horalux_writer_instant`"),
    ("write-short/instants", "the same column in one `horalux_writer_instants` call"),
    ("write-short/strftime", "glibc: `gmtime_r` + `strftime`"),
    ("write-short/fmt", "{fmt}: `gmtime_r` + `format_to_n` (`FMT_COMPILE`)"),
    ("write-long/writer", "`%A %d %B %Y %H:%M:%S`: `horalux_writer_instant`"),
    ("write-long/instants", "the same column in one `horalux_writer_instants` call"),
    ("write-long/strftime", "glibc: `gmtime_r` + `strftime`"),
    ("read-log/reader", "`%d/%b/%Y:%H:%M:%S %z` read: `horalux_reader_read`"),
    ("read-log/strptime", "glibc: `strptime`, the offset by hand, `timegm`"),
]


def counts(bench, count, work):
    """Instructions per value of each case, from one run under callgrind."""
    os.makedirs(work, exist_ok=True)
    for old in glob.glob(os.path.join(work, "prepared.out.*")):
        os.remove(old)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={work}/prepared.out.%p", bench,
                    "--count", str(count)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = {}
    for dump in glob.glob(os.path.join(work, "prepared.out.*.*")):
        with open(dump, encoding="utf-8", errors="replace") as f:
            text = f.read()
        name = re.search(r"^desc: Trigger: Client Request: (.*)$", text, re.M)
        total = re.search(r"^summary: (\d+)", text, re.M)
        if name and total:
            found[name.group(1)] = int(total.group(1)) / count
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--count", type=int, default=1000000)
    args = parser.parse_args()

    check = subprocess.run([args.bench, "--check", "--count", str(min(args.count, 200000))],
                           capture_output=True, text=True)
    if check.returncode != 0:
        raise SystemExit("prepared.py: the cases write or read otherwise than their peers:\n" + check.stderr)
    per_value = counts(args.bench, args.count, args.work)

    def ratio(a, b):
        return per_value[a] / per_value[b] if per_value.get(a) and per_value.get(b) else None

    rows = []
    group_first = {}
    for case, label in ROWS:
        group = case.split("/")[0]
        first = group_first.setdefault(group, case)
        rows.append({"case": case, "label": label, "instructions": per_value.get(case),
                     "x_first": ratio(case, first) if case != first else None})
    targets = [
        {"target": "prepared: `%Y-%m-%d %H:%M:%S` by `horalux_writer_instant`, instructions × glibc "
                   "`gmtime_r` + `strftime`", "measured": ratio("write-short/writer", "write-short/strftime"),
         "limit": 0.5, "at_least": False},
        {"target": "prepared: the same × {fmt}'s `format_to_n`",
         "measured": ratio("write-short/writer", "write-short/fmt"), "limit": 0.5, "at_least": False},
        {"target": "prepared: `%A %d %B %Y %H:%M:%S`, instructions × `strftime`",
         "measured": ratio("write-long/writer", "write-long/strftime"), "limit": 0.7, "at_least": False},
        {"target": "prepared: `horalux_reader_read` of `%d/%b/%Y:%H:%M:%S %z`, instructions × `strptime` + "
                   "offset + `timegm`", "measured": ratio("read-log/reader", "read-log/strptime"),
         "limit": 0.25, "at_least": False},
        {"target": "prepared: `horalux_writer_instants` of a column, instructions × one "
                   "`horalux_writer_instant` call a value", "measured": ratio("write-short/instants",
                                                                            "write-short/writer"),
         "limit": 0.8, "at_least": False},
    ]
    out = {"face": "prepared", "count": args.count, "rows": rows, "targets": targets,
           "valgrind": subprocess.run(["valgrind", "--version"], capture_output=True, text=True).stdout.strip()}
    with open(args.out, "w") as f:
        json.dump(out, f, indent=1)


if __name__ == "__main__":
    main()
