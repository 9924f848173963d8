"""The Python face of the library beside what Python has: columns written with
horalux.format_array beside pandas' Series.dt.strftime, a datetime.strftime
loop and numpy.datetime_as_string, and read with horalux.parse_array beside
pandas.to_datetime.

usage: /usr/bin/python3 library_python.py --package DIR --out JSON [--count N] [--rounds N]

DIR is the folder that holds the package horalux (a build's python folder).
Makes COUNT random datetime64[ns] values of the years 1990 to 2059 (a fixed
seed), and of them a web server's log times, each at a random offset, and ISO
texts. For each group, the cases first give the same output, value for value;
then each is timed, whole, ROUNDS times in turn (pandas' reading of log times,
which takes tens of seconds, fewer times), and the best wall time counts.
horalux's calls use as many threads as the process may run on; they are timed
again held to one processor (sched_setaffinity), for what one core does.
"""
import argparse
import datetime
import json
import os
import platform
import sys
import time

LONG_FORMAT = "%A %d %B %Y %H:%M:%S %j %V %G %u %w"
ISO_FORMAT = "%Y-%m-%dT%H:%M:%S"
LOG_FORMAT = "%d/%b/%Y:%H:%M:%S %z"
READ_ISO_FORMAT = "%Y-%m-%d %H:%M:%S"
SEED = 20240305
YEARS = (1990, 2059)
# Rounds of pandas' reading of log times at most: each takes tens of seconds.
SLOW_ROUNDS = 2


def best_time(run, rounds):
    """The best wall time of `rounds` runs."""
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def same_output(name, outputs):
    """Exits with the first value where a case's output differs from the first case's."""
    cases = list(outputs)
    first = outputs[cases[0]]
    for case in cases[1:]:
        other = outputs[case]
        for index, (a, b) in enumerate(zip(first, other)):
            if a != b:
                raise SystemExit(f"{name}: {case} differs from {cases[0]} at {index}: {b!r} against {a!r}")
        if len(first) != len(other):
            raise SystemExit(f"{name}: {case} gives {len(other)} values, {cases[0]} {len(first)}")


def run_group(name, description, count, cases, check, rounds, targets):
    """Checks that the cases agree, times each, and the first, horalux's, again
    held to one processor as FIRST_one_processor. `cases` maps a case to
    (label, run, most rounds or None); `targets` are (label, a case slower than
    the first, the least ratio of their times, the least held to one
    processor), a limit of None for no target."""
    same_output(name, {case: check(run()) for case, (_, run, _) in cases.items()})
    seconds = {}
    for round_number in range(rounds):
        for case, (_, run, most) in cases.items():
            if most is not None and round_number >= most:
                continue
            elapsed = best_time(run, 1)
            seconds[case] = min(seconds.get(case, elapsed), elapsed)
    first = next(iter(cases))
    processors = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(processors)})
    try:
        seconds[f"{first}_one_processor"] = best_time(cases[first][1], rounds)
    finally:
        os.sched_setaffinity(0, processors)
    labels = {case: label for case, (label, *_) in cases.items()}
    labels[f"{first}_one_processor"] = "the same held to one processor"
    rows = [{"case": case, "label": labels[case], "seconds": value, "values_per_second": count / value,
             "x_first": value / seconds[first]} for case, value in seconds.items()]
    for row in rows:
        print(f"{name} {row['case']}: {row['seconds']:.3f} s, {row['x_first']:.2f} × {first}", file=sys.stderr)
    made = []
    for label, slower, limit, one_processor_limit in targets:
        for case, text, at_least in ((first, "", limit), (f"{first}_one_processor", ", one processor,",
                                                          one_processor_limit)):
            if at_least is not None:
                made.append({"target": label.format(one_processor=text), "measured": seconds[slower] / seconds[case],
                             "limit": at_least, "at_least": True})
    return {"group": name, "description": description, "rows": rows, "targets": made}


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
    seconds = values.astype("datetime64[s]")
    series = pandas.Series(values)
    datetimes = values.astype("datetime64[us]").astype(datetime.datetime).tolist()
    # Log times at offsets of whole quarter hours from -12:00 to +14:00, each
    # written by horalux in a fixed zone of that offset; ISO texts of SQLite's
    # and pandas' own form.
    offsets = generator.integers(-48, 57, options.count) * 15
    log = numpy.empty(options.count, dtype=object)
    for offset in numpy.unique(offsets):
        chosen = offsets == offset
        zone = datetime.timezone(datetime.timedelta(minutes=int(offset)))
        log[chosen] = horalux.format_array(seconds[chosen], LOG_FORMAT, tz=zone, utc=True)
    log_series = pandas.Series(log)
    iso_series = pandas.Series(horalux.format_array(seconds, READ_ISO_FORMAT, tz="UTC", utc=True))
    as_integers = lambda read: numpy.asarray(read, dtype="datetime64[ns]").view("int64").tolist()
    rounds = options.rounds

    groups = [
        run_group(
            "write-long", f"`{LONG_FORMAT}` written in UTC", options.count,
            {"format_array": ("`horalux.format_array(series, FORMAT)`", lambda: horalux.format_array(
                series, LONG_FORMAT, tz="UTC", locale="C"), None),
             "pandas": ("pandas `series.dt.strftime(FORMAT)`", lambda: series.dt.strftime(LONG_FORMAT), None),
             "strftime": ("`[d.strftime(FORMAT) for d in datetimes]`",
                          lambda: [d.strftime(LONG_FORMAT) for d in datetimes], None)},
            list, rounds,
            [("Python: `format_array` long format{one_processor} × pandas `Series.dt.strftime`", "pandas", 5, 12),
             ("Python: `format_array` long format{one_processor} × a `datetime.strftime` loop", "strftime", 5,
              None)]),
        run_group(
            "write-iso", f"`{ISO_FORMAT}` written in UTC", options.count,
            {"format_array": ("`horalux.format_array(values, FORMAT)`",
                              lambda: horalux.format_array(seconds, ISO_FORMAT, tz="UTC"), None),
             "datetime_as_string": ("`numpy.datetime_as_string(values, unit='s')`",
                                    lambda: numpy.datetime_as_string(values, unit="s"), None)},
            list, rounds,
            [("Python: `format_array` `%Y-%m-%dT%H:%M:%S`{one_processor} × `numpy.datetime_as_string`",
              "datetime_as_string", 4, 4)]),
        run_group(
            "read-log", f"web server log times `{LOG_FORMAT}` at random offsets, read into UTC instants",
            options.count,
            {"parse_array": ("`horalux.parse_array(texts, FORMAT)`",
                             lambda: horalux.parse_array(log_series, LOG_FORMAT), None),
             "pandas": ("pandas `to_datetime(texts, format=FORMAT, utc=True)`",
                        lambda: pandas.to_datetime(log_series, format=LOG_FORMAT, utc=True), SLOW_ROUNDS)},
            as_integers, rounds,
            [("Python: `parse_array` of log times with `%z`{one_processor} × pandas `to_datetime`", "pandas", 30,
              30)]),
        run_group(
            "read-iso", f"`{READ_ISO_FORMAT}` read as UTC", options.count,
            {"parse_array": ("`horalux.parse_array(texts, FORMAT, tz='UTC')`",
                             lambda: horalux.parse_array(iso_series, READ_ISO_FORMAT, tz="UTC"), None),
             "pandas": ("pandas `to_datetime(texts, format=FORMAT)`",
                        lambda: pandas.to_datetime(iso_series, format=READ_ISO_FORMAT), None)},
            as_integers, rounds,
            [("Python: `parse_array` of `%Y-%m-%d %H:%M:%S`{one_processor} × pandas `to_datetime`", "pandas",
              1.5, 1.5)]),
    ]
    result = {
        "face": "python",
        "count": options.count,
        "seed": SEED,
        "years": list(YEARS),
        "example": {"write-long": horalux.format(values[0], LONG_FORMAT, tz="UTC"), "read-log": log[0],
                    "read-iso": iso_series[0]},
        "zone": "UTC",
        "locale": "C",
        "rounds": rounds,
        "slow_rounds": SLOW_ROUNDS,
        "processors": len(os.sched_getaffinity(0)),
        "python": platform.python_version(),
        "numpy": numpy.__version__,
        "pandas": pandas.__version__,
        "horalux": horalux.__version__,
        "groups": groups,
        "targets": [target for group in groups for target in group["targets"]],
    }
    with open(options.out, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
