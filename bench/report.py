#!/usr/bin/env python3
"""Merges the benchmark outputs into one JSON file and prints the markdown tables.

usage: report.py GBENCH_JSON CALLGRIND_JSON WINDOWS_JSON ENVIRONMENT_JSON OUT_JSON [BULK_JSON [WEB_JSON
                 [READING_JSON [LIBRARY_JSON...]]]]

GBENCH_JSON       Google Benchmark's --benchmark_out of horalux_bench (median aggregates)
CALLGRIND_JSON    bench/callgrind.py's instructions per call
WINDOWS_JSON      horalux_bench_windows's output under Wine
ENVIRONMENT_JSON  what bench/run found out about the machine and the tools
BULK_JSON         bench/bulk.py's lines per second of horalux -f, date -f and Python
WEB_JSON          bench/web.mjs's times in headless Chromium and Firefox ESR: the playground's calls,
                  Intl.DateTimeFormat and the page's keystrokes
READING_JSON      bench/reading.py's lines per second of horalux -f reading log times,
                  ISO 8601 and @SECONDS beside dconv, date and Python, and the core's
                  ns per line on the same lines
LIBRARY_JSON      a face of the library beside what its language has, such as
                  bench/library_python.py's times of horalux.format_array and parse_array
                  beside pandas, a datetime.strftime loop and NumPy,
                  bench/library_sqlite.py's time per row of SQLite's horalux() and strftime(),
                  or horalux_bench_threads' calls per second of one context on one thread and
                  on two

The markdown goes to standard output; OUT_JSON gets everything that the chart and
the README need.
"""
import json
import sys

FORMATS = ["short", "long", "extended"]

# Native cases in the order of the table: (case prefix, label).
NATIVE_ROWS = [
    ("strftime", "glibc `strftime`"),
    ("wcsftime", "glibc `wcsftime`"),
    ("engine/test", "engine (`FormatDateTime`), test platform"),
    ("engine/native", "engine, C library platform"),
    ("call/test", "whole call (`f_horalux`), test platform"),
    ("call/native", "whole call, C library platform"),
    ("library/core", "the core writing an instant (zone in force, then the engine)"),
    ("library/api", "the same through the C interface (`horalux_write_instant`, UTF-8)"),
]

WINDOWS_ROWS = [
    ("wcsftime", "CRT `wcsftime` (ucrtbase)"),
    ("call/local", "`f_horalux`, local value"),
    ("call/utc", "`f_horalux`, UTC value"),
]

BULK_ROWS = [
    ("horalux", "`horalux -f FILE FORMAT`"),
    ("date", "GNU `date -f FILE +FORMAT`"),
    ("python", "Python: `fromisoformat` + `strftime`"),
]

# The reading rows, what each reads and writes, with an example line in {example}.
READING_ROWS = [
    ("apache", "Apache log time (`{example}`) → `%F %T`"),
    ("iso", "ISO 8601 (`{example}`) → long format"),
    ("epoch", "`{example}` → `%F %T`"),
]

READING_PROGRAMS = {
    "horalux": "`horalux -f -`",
    "dconv": "dateutils' `dconv`",
    "date": "GNU `date -f -`",
    "python": "Python: `strptime` + `strftime`",
}

# The library's SQLite rows: (case, label).
LIBRARY_SQLITE_ROWS = [
    ("iso", "ISO 8601 date and time"),
    ("ordinal", "day of the year and time"),
    ("epoch", "seconds since 1970"),
]

# The browser's cases by format, in the order of the table: (case prefix, label).
WEB_ROWS = [
    ("intl/format", "Intl `format()`, the fields it shares with the format"),
    ("intl/parts", "Intl `formatToParts()`, put together into the format's text"),
    ("call/local", "`horalux.call`, local value"),
    ("call/utc", "`horalux.call`, UTC value"),
]

# The page's own cases: (case, label), the label with the page's numbers filled in.
WEB_PAGE_ROWS = [
    ("call/default/moment", "`horalux.call` of the page's default format `{default}`, for the moment"),
    ("call/default/now", "the same for `*` (now), as the page makes it while its date-time field is empty"),
    ("keystroke", "a keystroke in the format: the page's update for one `input` event (the result, {format_calls}; "
                  "the command line and the URL fragment; the {facts} entries' examples stay as they are)"),
    ("keystroke/layout", "the same and the style and layout that it leaves to do"),
    ("keystroke/datetime", "a keystroke in the date-time, a millisecond later or earlier: the same update, with "
                           "every entry's example worked out again ({datetime_calls})"),
    ("keystroke/datetime/layout", "the same and the style and layout that it leaves to do"),
    ("keystroke/datetime/calls", "of the date-time keystroke: its {datetime_calls} alone"),
    ("tick/calls", "the same {datetime_calls} for `*`, as the page makes them each second while the date-time "
                   "field reads the clock"),
    ("keystroke/fragment", "of either keystroke: the URL fragment replaced (`history.replaceState`)"),
    ("keystroke/worst/blanks", "the worst keystrokes, in a format with the focus and its last item highlighted, with "
                               "the style and layout they leave: a result of 8,000 blanks (`%e{{1000}}` eight times)"),
    ("keystroke/worst/names", "nine day names padded to 1,000 units (`%A{{1000}}` nine times), cut at 8,191 units"),
    ("keystroke/worst/items", "a format of 4,000 items (`%d` 4,000 times), the first 500 explained in words"),
    ("keystroke/worst/lines", "a result of 4,000 lines (`%n` 4,000 times)"),
]

# The most that a keystroke may take in any browser, whatever the format.
KEYSTROKE_LIMIT_MS = 50

WINDOWS_READS = [
    ("floor/utc", "floor of a UTC value: the UTC zone's registry name and `GetLocaleInfoW(LOCALE_SNATIVEDIGITS)`"),
    ("floor/long", "floor of the long format: `GetLocaleInfoW` of the day, month and PM names"),
    ("floor/extended", "floor of the extended format: `GetLocaleInfoW` of the day and month names and the month's abbreviation"),
    ("call/local/plain", "`f_horalux`, local value, format `x`"),
    ("call/utc/plain", "`f_horalux`, UTC value, format `x`"),
    ("read/GetTimeZoneInformation", "`GetTimeZoneInformation`"),
    ("read/GetLocaleInfoW SNATIVEDIGITS", "`GetLocaleInfoW(LOCALE_SNATIVEDIGITS)`"),
    ("read/registry UTC Dlt", "`RegOpenKeyExW` + `RegQueryValueExW(\"Dlt\")` + `RegCloseKey`"),
    ("read/GetLocaleInfoW SDAYNAME2", "`GetLocaleInfoW(LOCALE_SDAYNAME2)`"),
    ("read/GetLocaleInfoW SMONTHNAME3", "`GetLocaleInfoW(LOCALE_SMONTHNAME3)`"),
    ("read/GetLocaleInfoW S2359", "`GetLocaleInfoW(LOCALE_S2359)`"),
]


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def native_times(gbench):
    """Median CPU time per call in ns by case name."""
    times = {}
    for b in gbench["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate" or name not in times:
            times[name] = b["cpu_time"] * unit
    return times


def fmt_ns(value):
    if value is None:
        return "—"
    if value >= 10000:
        return f"{value / 1000:,.1f} µs"
    return f"{value:,.0f}"


def fmt_count(value):
    return "—" if value is None else f"{value:,.0f}"


def fmt_ratio(value):
    if value is None:
        return "—"
    # A call far below a floor it no longer has to make shows its first digits.
    return f"{value:.2g}" if 0 < value < 0.01 else f"{value:.2f}"


def fmt_us(value):
    """Microseconds from nanoseconds: three significant digits or whole ones."""
    if value is None:
        return "—"
    us = value / 1000
    return f"{us:,.0f}" if us >= 100 else f"{us:.3g}"


def fmt_rate(value):
    return "—" if value is None else f"{value:,.0f}"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def fmt_calls(count):
    return f"{count} call" if count == 1 else f"{count} calls"


def rows_by_format(cases, rows, base=None):
    """The rows of a table with one block per format: (format, prefix, label, row,
    base row) for each (prefix, label) of `rows` that `cases` has as PREFIX/FORMAT,
    the formats in turn; the base row is the format's case `base`/FORMAT, that the
    ratios divide by."""
    for fmt in FORMATS:
        base_row = cases.get(f"{base}/{fmt}") if base else None
        for prefix, label in rows:
            row = cases.get(f"{prefix}/{fmt}")
            if row is not None:
                yield fmt, prefix, label, row, base_row


def threads_lines(face):
    """The paragraph and table of horalux_bench_threads' output, and a blank line."""
    return [f"Library, threads: one context of the C interface, zone {face['zone']}, shared by the threads of one "
            f"process, each making {face['calls']:,} calls of `horalux_write_instant` through `{face['format']}` "
            f"(load {face['load']}, {face['processors']} processors, {face['scheduling']} scheduling). Calls per "
            f"second: the best wall time of {face['rounds']} rounds of one thread, then two started together, "
            f"every locale in turn; each round checks that each of the two threads wrote what the one wrote.",
            "",
            "| Locale | Example | one thread, calls/s | two threads, calls/s | × one thread |",
            "|---|---|--:|--:|--:|",
            *(f"| {row['locale']} | `{row['example']}` | {fmt_rate(row['one_per_second'])} | "
              f"{fmt_rate(row['two_per_second'])} | {fmt_ratio(row['ratio'])} |" for row in face["rows"]),
            ""]


def main():
    if len(sys.argv) < 6:
        raise SystemExit(__doc__)
    gbench, callgrind, windows, environment = (load(p) for p in sys.argv[1:5])
    bulk = load(sys.argv[6]) if len(sys.argv) >= 7 else None
    web = load(sys.argv[7]) if len(sys.argv) >= 8 else None
    reading = load(sys.argv[8]) if len(sys.argv) >= 9 else None
    library = [load(p) for p in sys.argv[9:]]
    times = native_times(gbench)
    counts = callgrind["cases"]

    native = {}
    for fmt in FORMATS:
        for prefix, _ in NATIVE_ROWS:
            case = f"{prefix}/{fmt}"
            if case not in times and case not in counts:
                continue
            native[case] = {
                "ns": times.get(case),
                "instructions": counts.get(case, {}).get("instructions"),
                "platform_instructions": counts.get(case, {}).get("platform"),
            }
        own = native.get(f"engine/test/{fmt}")
        if own and own["instructions"] is not None:
            native[f"engine/own/{fmt}"] = {
                "ns": None,
                "instructions": own["instructions"] - own["platform_instructions"],
                "platform_instructions": 0,
            }

    wine = {c["name"]: c for c in windows["cases"]}
    comparisons = {(c["a"], c["b"]): c for c in windows["comparisons"]}

    def target(label, measured, limit, note="", at_least=False, unit=None):
        """A target; with no limit, a number that is only measured. `unit` "us" shows
        the measured number and the limit as microseconds."""
        if limit is None:
            met = None
        else:
            met = measured is not None and (measured >= limit if at_least else measured <= limit)
        return {"target": label, "measured": measured, "limit": limit, "at_least": at_least,
                "met": met, "note": note, "unit": unit}

    wcs = {fmt: native.get(f"wcsftime/{fmt}", {}).get("instructions") for fmt in FORMATS}
    targets = [
        target("engine's own instructions, short format, × glibc `wcsftime`",
               ratio(native["engine/own/short"]["instructions"], wcs["short"]), 0.5),
        target("engine's own instructions, long format, × glibc `wcsftime`",
               ratio(native["engine/own/long"]["instructions"], wcs["long"]), 0.8),
    ]
    for prefix, label in [("engine", "engine"), ("call", "whole call")]:
        native_case = native.get(f"{prefix}/native/long", {}).get("instructions")
        test_case = native.get(f"{prefix}/test/long", {}).get("instructions")
        targets.append(target(f"{label}, long format: instructions on the C library platform × on the test platform",
                              ratio(native_case, test_case), 1.5))
    for fmt in ["short", "long"]:
        api = native.get(f"library/api/{fmt}", {})
        core = native.get(f"library/core/{fmt}", {})
        targets.append(target(f"library: the C interface's write of an instant, {fmt} format, time × the core's own",
                              ratio(api.get("ns"), core.get("ns")), 1.2))
    if bulk is not None:
        for loc, programs in bulk["results"].items():
            targets.append(target(f"bulk, {loc}: `horalux -f` lines per second × `date -f`",
                                  programs["horalux"]["x_date"], 3, at_least=True))
    if reading is not None:
        for name, row in reading["rows"].items():
            tool = row["programs"]["horalux"]
            core = row["core"]
            for t, why in [(target(f"reading, {name}: `horalux -f` lines per second × `dconv`",
                                   tool.get("x_dconv"), 1.5, at_least=True), tool.get("skipped")),
                           (target(f"reading, {name}: the tool's time per line × the core's",
                                   row["tool_x_core"], 1.5), tool.get("skipped") or core.get("skipped"))]:
                if t["measured"] is None:
                    t["met"] = None
                    t["note"] = why
                targets.append(t)
    for value in ["local", "utc"]:
        for fmt in ["short", "long"]:
            c = comparisons.get((f"call/{value}/{fmt}", f"wcsftime/{fmt}"))
            label = "local value" if value == "local" else "UTC value"
            targets.append(target(f"Wine: whole call, {label}, {fmt} format, × CRT `wcsftime`",
                                  c["ratio"] if c else None, 1.3))
    for fmt in FORMATS:
        c = comparisons.get((f"call/utc/{fmt}", "floor/utc"))
        targets.append(target(f"Wine: whole call, UTC value, {fmt} format, × floor of a UTC value",
                              c["ratio"] if c else None, 1.05,
                              "" if fmt != "extended" else "no `wcsftime` equivalent; shown for completeness"))
    for face in library:
        for t in face["targets"]:
            targets.append(target(t["target"], t["measured"], t["limit"], t.get("note", ""), t["at_least"]))
    if web is not None:
        cases = web["cases"]
        call = cases["call/default/now"]["ns"] / 1000
        targets.append(target(f"browser: call of the default format `{web['default_format']}` for `*` (now), µs",
                              call, 1000, f"well under: the limit is {1000 / call:,.0f} times as long", unit="us"))
        for case, field, calls in [("keystroke", "format", web["calls_per_keystroke"]),
                                   ("keystroke/datetime", "date-time", web["calls_per_datetime_keystroke"])]:
            layout = cases[f"{case}/layout"]["ns"]
            targets.append(target(f"browser: a keystroke in the {field} ({fmt_calls(calls)} and the page's "
                                  f"update), µs", cases[case]["ns"] / 1000, None,
                                  f"with the style and layout it leaves: {fmt_us(layout)} µs", unit="us"))
        for name, measured in [("Chromium", web), ("Firefox ESR", web.get("firefox"))]:
            worst = [measured["cases"][c]["ns"] for c in measured["cases"] if c.startswith("keystroke/worst/")] \
                if measured else []
            if worst:
                targets.append(target(f"browser: the worst keystroke in {name}, with its style and layout, ms",
                                      max(worst) / 1e6, KEYSTROKE_LIMIT_MS, "8,000 blanks, nine padded names, "
                                      "4,000 items or 4,000 lines"))

    out = {
        "environment": environment,
        "native": native,
        "callgrind_count": callgrind["count"],
        "windows": {name: {"ns": c["ns_per_call"], "result": c.get("result", "")} for name, c in wine.items()},
        "windows_rounds": windows["rounds"],
        "windows_pairs": windows["pairs"],
        "comparisons": windows["comparisons"],
        "bulk": bulk,
        "web": web,
        "reading": reading,
        "library": library,
        "targets": targets,
    }
    with open(sys.argv[5], "w", encoding="utf-8") as f:
        json.dump(out, f, indent=1, ensure_ascii=False)
        f.write("\n")

    env = environment
    lines = []
    lines.append(f"Native: {env.get('cpu', '?')} ({env.get('cpus', '?')} CPUs, load {env.get('load_native', '?')}), "
                 f"{env.get('compiler', '?')} `-O2`, {env.get('libc', '?')}, "
                 f"locale C.UTF-8, TZ=UTC. Time: median CPU time of {env.get('repetitions', '?')} Google Benchmark "
                 f"repetitions. Instructions: callgrind, {callgrind['count']} calls per case after a warm-up.")
    lines.append("")
    lines.append("| Case | Format | ns/call | × `wcsftime` | instructions/call | × `wcsftime` | of which platform |")
    lines.append("|---|---|--:|--:|--:|--:|--:|")
    rows = NATIVE_ROWS + [("engine/own", "engine's own work: test platform, less the platform services")]
    for fmt, _, label, row, base in rows_by_format(native, rows, "wcsftime"):
        ns_ratio = ratio(row["ns"], base["ns"]) if base else None
        in_ratio = ratio(row["instructions"], base["instructions"]) if base else None
        platform = row["platform_instructions"]
        lines.append(f"| {label} | {fmt} | {fmt_ns(row['ns'])} | {fmt_ratio(ns_ratio)} | "
                     f"{fmt_count(row['instructions'])} | {fmt_ratio(in_ratio)} | "
                     f"{fmt_count(platform) if platform else '—'} |")
    lines.append("")
    lines.append(f"Wine: {env.get('wine', '?')} (load {env.get('load_windows', '?')}), {env.get('mingw', '?')} `-O3`, "
                 f"the real `Horalux.dll`, "
                 f"TZ=UTC, LC_ALL=C.UTF-8. Time: median of {windows['rounds']} rounds, each case in turn. "
                 f"Ratios: median of {windows['pairs']} pairs of short batches timed side by side.")
    lines.append("")
    lines.append("| Case | Format | ns/call | × CRT `wcsftime` | × floor |")
    lines.append("|---|---|--:|--:|--:|")
    for fmt, prefix, label, row, _ in rows_by_format(wine, WINDOWS_ROWS):
        case = f"{prefix}/{fmt}"
        by_wcs = comparisons.get((case, f"wcsftime/{fmt}"))
        floor_name = "floor/utc" if prefix == "call/utc" else f"floor/{fmt}"
        by_floor = comparisons.get((case, floor_name)) if prefix.startswith("call") else None
        lines.append(f"| {label} | {fmt} | {fmt_ns(row['ns_per_call'])} | "
                     f"{fmt_ratio(by_wcs['ratio']) if by_wcs else '—'} | "
                     f"{fmt_ratio(by_floor['ratio']) if by_floor else '—'} |")
    lines.append("")
    lines.append("| Platform reads and fixed costs under Wine | ns/call |")
    lines.append("|---|--:|")
    for case, label in WINDOWS_READS:
        if case in wine:
            lines.append(f"| {label} | {fmt_ns(wine[case]['ns_per_call'])} |")
    lines.append("")
    if bulk is not None:
        programs = bulk["programs"]
        compiled = " (compiled with `localedef` into a folder named by `LOCPATH`)" if bulk["locales_compiled"] else ""
        lines.append(f"Bulk: {bulk['lines']:,} random date-times of the years {bulk['years'][0]} to "
                     f"{bulk['years'][1]} (seed {bulk['seed']}), such as `2024-03-05 13:05:09`, through the long "
                     f"format with TZ=UTC in C.UTF-8 and fr_FR.UTF-8{compiled}, and through `{bulk['zone_format']}` "
                     f"with TZ={bulk['zone']} in C.UTF-8, where each line needs the zone in force at its own "
                     f"date-time ({bulk['zone_lines']:,} of the date-times: those the zone neither skips nor "
                     f"repeats); {programs['horalux']} (bench/run's native build), {programs['date']}, "
                     f"{programs['python']} (load {env.get('load_bulk', '?')}). "
                     f"Lines per second: {bulk['lines']:,} over the median wall time of {bulk['rounds']} rounds, "
                     f"each program and locale in turn, whole processes with their output to a file. "
                     f"Instructions per line: callgrind over {bulk['count_lines']:,} lines less an empty input. "
                     f"Before timing, the three outputs are the same in every field; in fr_FR.UTF-8, where glibc's "
                     f"AM/PM strings are empty, `%p` is compared only between `date` and Python, and horalux's "
                     f"AM or PM against the hour; Python's `%z` is compared without the seconds it adds to an "
                     f"offset that has them.")
        lines.append("")
        lines.append("| Program | Run | lines/s | × `date -f` | instructions/line | × `date -f` |")
        lines.append("|---|---|--:|--:|--:|--:|")
        for loc, results in bulk["results"].items():
            for program, label in BULK_ROWS:
                r = results[program]
                lines.append(f"| {label} | {loc} | {fmt_rate(r['lines_per_second'])} | {fmt_ratio(r['x_date'])} | "
                             f"{fmt_count(r['instructions_per_line'])} | {fmt_ratio(r['instructions_x_date'])} |")
        lines.append("")
    if reading is not None:
        programs = reading["programs"]
        commands = "; ".join(f"{name}: " + ", ".join(f"`{p['command']}`" for p in row["programs"].values())
                             for name, row in reading["rows"].items())
        lines.append(f"Reading: {reading['lines']:,} random instants of the years {reading['years'][0]} to "
                     f"{reading['years'][1]} (seed {reading['seed']}), read from standard input and written "
                     f"again, one line each, with TZ=UTC in C.UTF-8: as Apache's log times in a random offset's "
                     f"local time, as ISO 8601 and as `@SECONDS`; {programs['horalux']} (bench/run's native "
                     f"build), {programs['dconv']}, {programs['date']}, {programs['python']} "
                     f"(load {env.get('load_reading', '?')}). The commands, with the long format "
                     f"`{reading['rows']['iso']['format']}`: {commands}. Lines per second: {reading['lines']:,} "
                     f"over the best wall time of {reading['rounds']} rounds, each program of each row in turn, "
                     f"whole processes with their output to a file; × `dconv` is the ratio of lines per second. "
                     f"Before timing, every output is the generator's own text, line for line; dconv's `%w`, "
                     f"two digits with Sunday as 07, is compared as a weekday number.")
        lines.append("")
        lines.append("| Row | Program | lines/s | seconds | × `dconv` |")
        lines.append("|---|---|--:|--:|--:|")
        for name, label in READING_ROWS:
            row = reading["rows"].get(name)
            if row is None:
                continue
            text = label.format(example=row["example"])
            for program, result in row["programs"].items():
                if "skipped" in result:
                    lines.append(f"| {text} | {READING_PROGRAMS[program]} | — | — | — (not measured: "
                                 f"{result['skipped']}) |")
                    continue
                lines.append(f"| {text} | {READING_PROGRAMS[program]} | {fmt_rate(result['lines_per_second'])} | "
                             f"{result['best_seconds']:.3f} | {fmt_ratio(result['x_dconv'])} |")
        lines.append("")
        lines.append(f"| The tool and the core alone, per line | tool ns/line | core ns/line | tool × core |")
        lines.append("|---|--:|--:|--:|")
        for name, label in READING_ROWS:
            row = reading["rows"].get(name)
            if row is None:
                continue
            tool = row["programs"]["horalux"].get("ns_per_line")
            lines.append(f"| {label.format(example=row['example'])} | {fmt_ns(tool)} | "
                         f"{fmt_ns(row['core']['ns_per_line'])} | {fmt_ratio(row['tool_x_core'])} |")
        lines.append("")
        lines.append(f"Tool: the best wall time over the lines, start-up included. Core: the best of "
                     f"{reading['repetitions']} Google Benchmark repetitions of `horalux_bench`'s case "
                     f"read/ROW over the same lines in turn, in the same zone and locale, which reads a line "
                     f"as the tool does (`ReadWithFormats` with the input format, else `ReadEpochSeconds` for "
                     f"`@SECONDS` and `ReadDateTimeText` for the rest), finds the zone in force and writes it "
                     f"with `FormatDateTime`: the tool's work less its input, its decoding and encoding, and "
                     f"its output.")
        lines.append("")
    for face in library:
        if face["face"] != "prepared":
            continue
        lines.append(f"Library, prepared formats: {face['count']:,} random instants of the years 1601 to 9999 "
                     f"in UTC and the C locale, from a fixed seed, each case's loop over all of them counted "
                     f"under callgrind ({face['valgrind']}) in one process of `horalux_prepared_bench`; a web "
                     f"server's log time of each instant, at a random offset, for reading. Instructions per value, "
                     f"the loop's own included. Before counting, every case writes or reads what the first of its "
                     f"group does, value by value.")
        lines.append("")
        lines.append("| Case | instructions/value | × the first of its group |")
        lines.append("|---|--:|--:|")
        for row in face["rows"]:
            lines.append(f"| {row['label']} | {fmt_count(row['instructions'])} | {fmt_ratio(row['x_first'])} |")
        lines.append("")
    for face in library:
        if face["face"] != "python":
            continue
        examples = face["example"]
        lines.append(f"Library, Python: {face['count']:,} random datetime64[ns] values of the years "
                     f"{face['years'][0]} to {face['years'][1]} (seed {face['seed']}), written in UTC and the C "
                     f"locale (such as `{examples['write-long']}`), and read back from web server log times at "
                     f"random offsets (such as `{examples['read-log']}`) and from ISO texts (such as "
                     f"`{examples['read-iso']}`), with Debian's Python {face['python']}, NumPy {face['numpy']} and "
                     f"pandas {face['pandas']} (load {env.get('load_library', '?')}); the strftime loop runs over "
                     f"the same values made into datetime objects beforehand. Time: the best wall time of "
                     f"{face['rounds']} rounds, each case of a group in turn ({face['slow_rounds']} for pandas' "
                     f"reading of log times, which takes tens of seconds). Before timing, the cases of a group "
                     f"give the same text, or the same instant, for every value. horalux's calls use as many "
                     f"threads as the process may run on ({face['processors']}); held to one processor with "
                     f"`sched_setaffinity`, they show what one core does.")
        lines.append("")
        lines.append("| Group | Case | seconds | values/s | × the first case's time |")
        lines.append("|---|---|--:|--:|--:|")
        for group in face["groups"]:
            for row in group["rows"]:
                lines.append(f"| {group['description']} | {row['label']} | {row['seconds']:.3f} | "
                             f"{fmt_rate(row['values_per_second'])} | {fmt_ratio(row['x_first'])} |")
        lines.append("")
    for face in library:
        if face["face"] != "sqlite":
            continue
        lines.append(f"Library, SQLite: {face['rows']:,} texts of SQLite's own form (such as "
                     f"`{face['cases'][0]['example']}`) of the years {face['years'][0]} to {face['years'][1]} "
                     f"(seed {face['seed']}) in an in-memory table of SQLite {face['sqlite']}, with Debian's Python "
                     f"{face['python']} and the extension loaded into its sqlite3 module (load {face['load']}). "
                     f"Each query is `SELECT sum(length(F)) FROM dates`, F being `horalux(t, FORMAT)`, "
                     f"`strftime(FORMAT, t)` or `t` alone (the scan, which calls no date function); the best wall "
                     f"time of {face['rounds']} rounds, the three in turn. Before timing, horalux() and strftime() "
                     f"give the same text for every row.")
        lines.append("")
        lines.append("| Case | Format | `horalux()` ns/row | `strftime()` ns/row | scan ns/row | × `strftime()` |")
        lines.append("|---|---|--:|--:|--:|--:|")
        cases = {c["case"]: c for c in face["cases"]}
        for case, label in LIBRARY_SQLITE_ROWS:
            c = cases[case]
            lines.append(f"| {label} | `{c['horalux_format']}` | {fmt_ns(c['horalux_ns_per_row'])} | "
                         f"{fmt_ns(c['strftime_ns_per_row'])} | {fmt_ns(c['scan_ns_per_row'])} | "
                         f"{fmt_ratio(c['horalux_x_strftime'])} |")
        lines.append("")
    for face in library:
        if face["face"] == "threads":
            lines += threads_lines(face)
    if web is not None:
        cases = web["cases"]
        browser = web["browser"].split(" built on ")[0]
        lines.append(f"Web: {browser} (Debian's), headless (load {web['load']}), the playground's module as bench/run "
                     f"builds it ({env.get('clang', 'clang')}, wasm32, `-O3`), zone {web['zone']} and locale "
                     f"{web['locale']} (the page opened with `#tz={web['zone']}&lc={web['locale']}`), "
                     f"{web['cpu']}. Time: `performance.now()` inside the page around batches of at least "
                     f"{web['batch_ms']} ms (it steps by {web['timer_step_us']:.0f} µs here), median of "
                     f"{web['rounds']} rounds, each case in turn. Before timing, every call gives the result "
                     f"that the same module gives under Node.js {web['node']}, Intl writes the same fields as "
                     f"horalux, and a keystroke makes {fmt_calls(web['calls_per_keystroke'])} in the format and "
                     f"{fmt_calls(web['calls_per_datetime_keystroke'])} in the date-time, shows its result and "
                     f"moves the fragment.")
        lines.append("")
        lines.append("| Case | Format | ns/call | × Intl `format()` |")
        lines.append("|---|---|--:|--:|")
        for fmt, _, label, row, base in rows_by_format(cases, WEB_ROWS, "intl/format"):
            by_intl = ratio(row["ns"], base["ns"]) if base else None
            lines.append(f"| {label} | {fmt} | {fmt_ns(row['ns'])} | {fmt_ratio(by_intl)} |")
        lines.append("")
        lines.append(f"| The page, zone {web['zone']}, locale {web['locale']} | µs |")
        lines.append("|---|--:|")
        firefox = web.get("firefox")
        if firefox:
            lines[-2] = lines[-2][:-len(" µs |")] + " µs, Chromium | µs, Firefox ESR |"
            lines[-1] = "|---|--:|--:|"
        for case, label in WEB_PAGE_ROWS:
            if case in cases:
                text = label.format(default=web["default_format"], facts=web["facts"],
                                    format_calls=fmt_calls(web["calls_per_keystroke"]),
                                    datetime_calls=fmt_calls(web["calls_per_datetime_keystroke"]))
                other = f" {fmt_us(firefox['cases'].get(case, {}).get('ns'))} |" if firefox else ""
                lines.append(f"| {text} | {fmt_us(cases[case]['ns'])} |{other}")
        if firefox:
            lines.append("")
            lines.append(f"Firefox: {firefox['browser']} (Debian's), headless, over WebDriver BiDi; "
                         f"`performance.now()` steps by {firefox['timer_step_us']:.0f} µs there.")
        lines.append("")
    lines.append("| Target | Measured | Limit | Met |")
    lines.append("|---|--:|--:|---|")
    for t in targets:
        met = ("measured" if t["limit"] is None else "not measured") if t["met"] is None else \
            "yes" if t["met"] else "**no**"
        note = f" ({t['note']})" if t["note"] else ""
        if t["limit"] is None:
            limit = "—"
        else:
            limit = ("≥ " if t["at_least"] else "≤ ") + (f"{t['limit']:,}" if t.get("unit") else f"{t['limit']}")
        measured = fmt_us(t["measured"] * 1000) if t.get("unit") == "us" else fmt_ratio(t["measured"])
        lines.append(f"| {t['target']} | {measured} | {limit} | {met}{note} |")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
