"""The Python face of the library beside what Python has: horalux.format_array,
pandas' Series.dt.strftime and a datetime.strftime loop over the same values.

usage: /usr/bin/python3 library_python.py --package DIR --out JSON [--count N] [--rounds N]

DIR is the folder that holds the package horalux (a build's python folder).
Makes COUNT random datetime64[ns] values of the years 1990 to 2059 (a fixed
seed), checks that the three give the same text for each through the long
format in the C locale and UTC, then times each, whole, ROUNDS times in turn,
and writes the best wall time of each and the ratios to JSON. format_array
writes with as many threads as the machine has processors; it is timed again
held to one processor (sched_setaffinity), for what one core does.
"""
import argparse
import datetime
import json
import os
import platform
import sys
import time

LONG_FORMAT = "%A %d %B %Y %H:%M:%S %j %V %G %u %w"
SEED = 20240305
YEARS = (1990, 2059)
# How much faster format_array is to be than each of the others.
TARGET = 5


def best_time(run, rounds):
    """The best wall time of `rounds` runs, and the last run's result."""
    best, result = None, None
    for _ in range(rounds):
        start = time.perf_counter()
        result = run()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--package", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    sys.path.insert(0, options.package)
    import horalux
    import numpy
    import pandas

    generator = numpy.random.default_rng(SEED)
    low, high = numpy.array([f"{YEARS[0]}-01-01", f"{YEARS[1] + 1}-01-01"], dtype="datetime64[ns]").astype("int64")
    values = generator.integers(low, high, options.count).astype("datetime64[ns]")
    series = pandas.Series(values)
    datetimes = values.astype("datetime64[us]").astype(datetime.datetime).tolist()

    runs = {
        "format_array": lambda: horalux.format_array(series, LONG_FORMAT, tz="UTC", locale="C"),
        "pandas": lambda: series.dt.strftime(LONG_FORMAT),
        "strftime": lambda: [d.strftime(LONG_FORMAT) for d in datetimes],
    }
    # The same text from each, value for value, before any is timed.
    outputs = {name: list(run()) for name, run in runs.items()}
    for name in ("pandas", "strftime"):
        if outputs[name] != outputs["format_array"]:
            index = next(i for i, (a, b) in enumerate(zip(outputs[name], outputs["format_array"])) if a != b)
            raise SystemExit(f"{name} differs from format_array at {index}: {outputs[name][index]!r} against "
                             f"{outputs['format_array'][index]!r}")
    example = outputs["format_array"][0]
    del outputs

    seconds = {}
    for _ in range(options.rounds):
        for name, run in runs.items():
            elapsed, _ = best_time(run, 1)
            seconds[name] = min(seconds.get(name, elapsed), elapsed)
    processors = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(processors)})
    seconds["format_array_one_processor"], _ = best_time(runs["format_array"], options.rounds)
    os.sched_setaffinity(0, processors)

    rows = [
        {"case": "format_array", "seconds": seconds["format_array"]},
        {"case": "format_array_one_processor", "seconds": seconds["format_array_one_processor"]},
        {"case": "pandas", "seconds": seconds["pandas"]},
        {"case": "strftime", "seconds": seconds["strftime"]},
    ]
    for row in rows:
        row["values_per_second"] = options.count / row["seconds"]
        row["x_format_array"] = row["seconds"] / seconds["format_array"]
    result = {
        "face": "python",
        "count": options.count,
        "seed": SEED,
        "years": list(YEARS),
        "format": LONG_FORMAT,
        "example": example,
        "zone": "UTC",
        "locale": "C",
        "rounds": options.rounds,
        "processors": len(processors),
        "python": platform.python_version(),
        "numpy": numpy.__version__,
        "pandas": pandas.__version__,
        "horalux": horalux.__version__,
        "rows": rows,
        "targets": [
            {"target": "Python: `format_array` values per second × pandas `Series.dt.strftime`",
             "measured": seconds["pandas"] / seconds["format_array"], "limit": TARGET, "at_least": True},
            {"target": "Python: `format_array` values per second × a `datetime.strftime` loop",
             "measured": seconds["strftime"] / seconds["format_array"], "limit": TARGET, "at_least": True},
        ],
    }
    with open(options.out, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=1)
        f.write("\n")
    for row in rows:
        print(f"{row['case']}: {row['seconds']:.3f} s, {row['values_per_second']:,.0f} values/s, "
              f"{row['x_format_array']:.2f} × format_array's time", file=sys.stderr)


if __name__ == "__main__":
    main()
