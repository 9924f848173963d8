#!/usr/bin/python3
"""Draws the benchmark chart from bench/report.py's JSON.

usage: chart.py RESULTS_JSON OUT_PNG

Eight panels. Three with one group of bars per format: native time per call,
native instructions per call (callgrind), and time per call under Wine with the
floor of the platform reads the format needs beside it; their scales are
logarithmic, since a registry read under Wine costs a thousand times the
formatting. The fourth, when the results have the bulk benchmark, has one group
per locale: lines per second of `horalux -f`, `date -f` and Python. The last
two, when they have the browser benchmark: time per call in Chromium by format,
beside Intl.DateTimeFormat, and the playground's keystrokes, in the format and in
the date-time, with their parts, both on logarithmic scales. The last two, when
they have the reading benchmark, have one group per row (log times, ISO 8601,
@SECONDS): lines per second of `horalux -f` beside dconv, date and Python, and
the tool's time per line beside the core's alone. The ninth, when they have the
library's SQLite benchmark: time per row of horalux() beside SQLite's strftime()
and the scan alone, one group per case.
"""
import json
import sys

import matplotlib
import matplotlib.ticker

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FORMATS = ["short", "long", "extended"]

NATIVE_SERIES = [
    ("wcsftime", "glibc wcsftime", "#777777"),
    ("strftime", "glibc strftime", "#bbbbbb"),
    ("engine/own", "engine's own work", "#1b9e77"),
    ("engine/test", "engine, test platform", "#66c2a5"),
    ("call/test", "whole call, test platform", "#7570b3"),
    ("engine/native", "engine, C library platform", "#e6ab02"),
    ("call/native", "whole call, C library platform", "#d95f02"),
]

WINE_SERIES = [
    ("wcsftime", "CRT wcsftime", "#777777"),
    ("call/local", "f_horalux, local value", "#7570b3"),
    ("call/utc", "f_horalux, UTC value", "#d95f02"),
    ("floor", "floor: the names the format reads", "#cab2d6"),
    ("floor/utc", "floor of a UTC value: registry name and digits", "#fdbf6f"),
]


BULK_SERIES = [
    ("date", "GNU date -f", "#777777"),
    ("python", "Python fromisoformat + strftime", "#bbbbbb"),
    ("horalux", "horalux -f", "#d95f02"),
]


SQLITE_SERIES = [
    ("scan", "the scan alone: length(t)", "#dddddd"),
    ("strftime", "SQLite strftime()", "#777777"),
    ("horalux", "horalux()", "#d95f02"),
]


READING_SERIES = [
    ("dconv", "dateutils dconv", "#777777"),
    ("date", "GNU date -f", "#bbbbbb"),
    ("python", "Python strptime + strftime", "#dddddd"),
    ("horalux", "horalux -f", "#d95f02"),
]

READING_NS_SERIES = [
    ("core", "core alone: read and write (horalux_bench)", "#1b9e77"),
    ("horalux", "horalux -f, whole process", "#d95f02"),
]


WEB_SERIES = [
    ("intl/format", "Intl format()", "#777777"),
    ("intl/parts", "Intl formatToParts(), put together", "#bbbbbb"),
    ("call/local", "horalux.call, local value", "#7570b3"),
    ("call/utc", "horalux.call, UTC value", "#d95f02"),
]

# The page's cases, top to bottom: (case, label, colour).
WEB_PAGE = [
    ("call/default/moment", "call of the default format, the moment", "#7570b3"),
    ("call/default/now", "call of the default format, * (now)", "#7570b3"),
    ("keystroke/fragment", "either keystroke: URL fragment replaced", "#bbbbbb"),
    ("keystroke", "format keystroke: the page's update", "#e6ab02"),
    ("keystroke/layout", "format keystroke with style and layout", "#777777"),
    ("keystroke/datetime/calls", "date-time keystroke: its calls", "#fdbf6f"),
    ("tick/calls", "the same calls for *, each second", "#d95f02"),
    ("keystroke/datetime", "date-time keystroke: the page's update", "#e6ab02"),
    ("keystroke/datetime/layout", "date-time keystroke with style and layout", "#777777"),
]


def calls(count):
    return f"{count} call" if count == 1 else f"{count} calls"


def time_label(ns):
    return f"{ns / 1e6:.2f} ms" if ns >= 1e6 else f"{ns / 1000:.3g} µs" if ns >= 1000 else f"{ns:.0f} ns"


def page_bars(ax, web):
    """Horizontal bars of the page's cases in µs, with the line of a millisecond."""
    rows = [(label, web["cases"][case]["ns"], color) for case, label, color in WEB_PAGE if case in web["cases"]]
    ys = range(len(rows))
    ax.barh(list(ys), [ns / 1000 for _, ns, _ in rows], color=[c for _, _, c in rows])
    for y, (_, ns, _) in zip(ys, rows):
        ax.annotate(time_label(ns), (ns / 1000, y), va="center", fontsize=7, xytext=(3, 0),
                    textcoords="offset points")
    ax.set_yticks(list(ys))
    ax.set_yticklabels([label for label, _, _ in rows], fontsize=8)
    ax.invert_yaxis()
    ax.set_xscale("log")
    ax.axvline(1000, color="#d95f02", linestyle="--", linewidth=1)
    ax.annotate("1 ms", (1000, len(rows) - 0.5), fontsize=7, color="#d95f02", xytext=(3, 0),
                textcoords="offset points")
    ax.set_xlabel("µs (log)")
    ax.margins(x=0.25)
    ax.set_axisbelow(True)
    ax.grid(axis="x", which="major", alpha=0.25)
    ax.set_title(f"Browser: the playground's keystrokes (format: {calls(web['calls_per_keystroke'])}, "
                 f"date-time: {calls(web['calls_per_datetime_keystroke'])})", fontsize=10)


def grouped_bars(ax, series, value_of, title, unit, groups=FORMATS, log=True):
    width = 0.8 / len(series)
    for i, (key, label, color) in enumerate(series):
        xs, ys = [], []
        for j, fmt in enumerate(groups):
            value = value_of(key, fmt)
            if value:
                xs.append(j - 0.4 + width * (i + 0.5))
                ys.append(value)
        bars = ax.bar(xs, ys, width, label=label, color=color)
        for bar, y in zip(bars, ys):
            text = (f"{y / 1e6:.2f}M" if y >= 1e6 else f"{y / 1000:.1f}k" if y >= 10000 else f"{y:.0f}")
            ax.annotate(text, (bar.get_x() + bar.get_width() / 2, y), ha="center", va="bottom",
                        fontsize=6, rotation=90, xytext=(0, 2), textcoords="offset points")
    if log:
        ax.set_yscale("log")
    else:
        def rate(v, _):
            return "0" if v == 0 else f"{v / 1e6:g}M" if v >= 1e6 else f"{v / 1000:g}k"

        ax.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(rate))
    ax.set_xticks(range(len(groups)))
    ax.set_xticklabels(groups)
    ax.set_title(title, fontsize=10)
    ax.set_ylabel(unit)
    ax.grid(axis="y", which="both", alpha=0.25)
    ax.margins(y=0.12)
    ax.legend(fontsize=7, loc="upper center", bbox_to_anchor=(0.5, -0.08), ncol=2, frameon=False)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        results = json.load(f)
    native = results["native"]
    wine = results["windows"]

    def native_value(field):
        return lambda key, fmt: (native.get(f"{key}/{fmt}") or {}).get(field)

    def wine_value(key, fmt):
        if key == "floor/utc":
            # The same floor stands beside every format.
            return (wine.get(key) or {}).get("ns")
        return (wine.get(f"{key}/{fmt}") or {}).get("ns")

    bulk = results.get("bulk")
    web = results.get("web")
    reading = results.get("reading")
    sqlite = next((face for face in results.get("library") or [] if face.get("face") == "sqlite"), None)
    fig, grid = plt.subplots(5, 2, figsize=(14, 26))
    axes = grid.flatten()
    grouped_bars(axes[0], [s for s in NATIVE_SERIES if s[0] != "engine/own"], native_value("ns"),
                 "Native: time per call", "ns per call (log)")
    grouped_bars(axes[1], NATIVE_SERIES, native_value("instructions"),
                 "Native: instructions per call (callgrind)", "instructions per call (log)")
    grouped_bars(axes[2], WINE_SERIES, wine_value, "Wine, real Horalux.dll: time per call", "ns per call (log)")
    if bulk:
        locales = list(bulk["results"])
        grouped_bars(axes[3], BULK_SERIES, lambda key, loc: bulk["results"][loc][key]["lines_per_second"],
                     f"Bulk: {bulk['lines']:,} date-times from a file", "lines per second",
                     groups=locales, log=False)
    else:
        axes[3].set_visible(False)
    if web:
        browser = web["browser"].split(" built on ")[0]
        grouped_bars(axes[4], WEB_SERIES, lambda key, fmt: (web["cases"].get(f"{key}/{fmt}") or {}).get("ns"),
                     f"Browser, {browser}: time per call", "ns per call (log)")
        page_bars(axes[5], web)
    else:
        axes[4].set_visible(False)
        axes[5].set_visible(False)
    if reading:
        rows = list(reading["rows"])

        def reading_rate(key, row):
            return (reading["rows"][row]["programs"].get(key) or {}).get("lines_per_second")

        def reading_ns(key, row):
            found = reading["rows"][row]
            return found["core"]["ns_per_line"] if key == "core" else found["programs"]["horalux"].get("ns_per_line")

        grouped_bars(axes[6], READING_SERIES, reading_rate,
                     f"Reading: {reading['lines']:,} log times, ISO 8601 and @SECONDS lines", "lines per second",
                     groups=rows, log=False)
        grouped_bars(axes[7], READING_NS_SERIES, reading_ns, "Reading: time per line, the tool and the core alone",
                     "ns per line", groups=rows, log=False)
        # Nanoseconds, not a rate: plain numbers on the axis.
        axes[7].yaxis.set_major_formatter(matplotlib.ticker.ScalarFormatter())
    else:
        axes[6].set_visible(False)
        axes[7].set_visible(False)
    if sqlite:
        cases = {c["case"]: c for c in sqlite["cases"]}
        grouped_bars(axes[8], SQLITE_SERIES, lambda key, case: cases[case][f"{key}_ns_per_row"],
                     f"SQLite: {sqlite['rows']:,} rows, time per row", "ns per row", groups=list(cases), log=False)
        axes[8].yaxis.set_major_formatter(matplotlib.ticker.ScalarFormatter())
    else:
        axes[8].set_visible(False)
    axes[9].set_visible(False)
    env = results.get("environment", {})
    fig.suptitle(f"Horalux against the C library, GNU date, dconv, Python and Intl — {env.get('date', '')}, "
                 f"{env.get('cpu', '')}", fontsize=11)
    fig.tight_layout()
    fig.savefig(sys.argv[2], dpi=110)


if __name__ == "__main__":
    main()
