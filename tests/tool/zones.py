#!/usr/bin/env python3
"""The zone in force at each date-time: horalux against GNU date, run live.

    zones.py TOOL                                 the native horalux
    zones.py --locales DIR TOOL                   and the zone parts of a locale's pictures
    zones.py --wine PREFIX TOOL.exe               horalux.exe under Wine

For each zone of the table and each of its date-times, `date -d` (run in the
same zone, one run a date-time, so that a repeated hour is resolved as a
single `date` run resolves it) and `horalux -d` must agree on the offset, the
zone's name and the seconds since 1970, or both refuse a local time that the
zone skips. The instant that date names, given back as -d @SECONDS, must be
written as the same line, and the instants an hour before and after it as
date writes them (the other occurrence of a repeated hour among them). The expectations come from `date` at test time, so
the test passes whatever day it runs. A seeded sweep of random date-times
through `horalux -f`, and of their instants, checks the same against `date`.

Under Wine the names are the Windows zone's own, so the offset and seconds are
compared, and the name must be the daylight one exactly when date's zone is on
daylight saving time. Wine keeps fewer rules than the time zone database:
WINE_LACKS lists the rows it gets wrong, each for its reason, and they are
skipped (the README names them).
"""
import argparse
import os
import random
import subprocess
import sys
from datetime import datetime, timedelta
from zoneinfo import ZoneInfo

# Rows: zone, and its date-times (ISO 8601 with a blank, as both tools read it).
ZONES = {
    "Europe/Paris": [
        "1900-01-01 12:00:00",  # Paris Mean Time, +00:09:21
        "1940-06-15 12:00:00",  # German summer time
        "1975-07-01 12:00:00",  # no summer time that year
        "1976-07-01 12:00:00",
        "2024-03-31 01:59:59", "2024-03-31 02:00:00", "2024-03-31 02:30:00", "2024-03-31 03:00:00",
        "2024-10-27 01:59:59", "2024-10-27 02:30:00", "2024-10-27 03:00:00",
        "2024-07-01 12:00:00", "2024-12-13 12:00:00",
        "2100-07-01 12:00:00",  # past the last transition: the rule for later years
        "9999-12-31 23:59:59",
    ],
    "America/New_York": [
        "1800-01-01 12:00:00",  # local mean time, -04:56:02
        "1883-11-18 12:02:00",  # the railways' standard time: four minutes come twice
        "1945-08-14 19:00:00",  # war time becomes peace time
        "2006-04-01 12:00:00",  # the rule of 2006: summer time from 2 April
        "2007-03-11 02:30:00",
        "2024-03-10 02:30:00", "2024-11-03 01:30:00", "2024-11-03 00:59:59", "2024-11-03 02:00:00",
        "2024-07-01 12:00:00", "2024-12-13 12:00:00",
    ],
    "Australia/Sydney": [
        "2024-01-15 12:00:00", "2024-04-07 02:30:00", "2024-04-07 03:00:00", "2024-07-01 12:00:00",
        "2024-10-06 02:30:00", "2024-10-06 03:00:00",
    ],
    "Australia/Lord_Howe": [  # a half-hour shift
        "2024-01-15 12:00:00", "2024-04-07 01:45:00", "2024-04-07 02:00:00", "2024-07-01 12:00:00",
        "2024-10-06 02:15:00", "2024-10-06 02:30:00",
    ],
    "Asia/Kolkata": [
        "1800-01-01 12:00:00", "1941-12-01 12:00:00", "1942-06-01 12:00:00", "1943-06-01 12:00:00",
        "1945-10-14 12:00:00", "1945-10-15 12:00:00", "1946-01-01 12:00:00", "2024-07-01 12:00:00",
    ],
    "Pacific/Apia": [  # the day skipped when Samoa crossed the date line
        "2011-12-29 12:00:00", "2011-12-29 23:59:59", "2011-12-30 00:00:00", "2011-12-30 12:00:00",
        "2011-12-31 00:00:00", "2011-12-31 12:00:00", "2024-07-01 12:00:00",
    ],
    "America/Sao_Paulo": [
        "1990-01-15 12:00:00", "2018-11-04 00:30:00", "2018-11-04 01:00:00", "2019-02-16 23:30:00",
        "2019-07-01 12:00:00", "2024-01-15 12:00:00",
    ],
}

# What Wine's zones lack, by zone: the rows it gets wrong, and why.
WINE_LACKS = {
    "Europe/Paris": (["1900-01-01 12:00:00", "1940-06-15 12:00:00", "1975-07-01 12:00:00"],
                     "today's rule for every year: no local mean time, no war time, summer time before 1976"),
    "America/New_York": (["1800-01-01 12:00:00", "1883-11-18 12:02:00", "1945-08-14 19:00:00"],
                         "rules from 2006 on only"),
    "Australia/Lord_Howe": (ZONES["Australia/Lord_Howe"], "no rules at all for Lord Howe"),
    "Asia/Kolkata": (["1800-01-01 12:00:00", "1941-12-01 12:00:00", "1942-06-01 12:00:00", "1943-06-01 12:00:00",
                      "1945-10-14 12:00:00"], "today's offset for every year"),
    "Pacific/Apia": (["2011-12-29 12:00:00", "2011-12-29 23:59:59", "2011-12-30 00:00:00",
                      "2011-12-30 12:00:00", "2011-12-31 00:00:00", "2011-12-31 12:00:00"],
                     "one rule a year: 2011 keeps -11 to its end, and no day is skipped"),
    "America/Sao_Paulo": (["1990-01-15 12:00:00", "2018-11-04 00:30:00", "2018-11-04 01:00:00",
                           "2019-02-16 23:30:00"], "Argentina's rules, without summer time"),
}

FORMAT = "%F %T %z %Z %s"


def date_says(zone, text):
    """GNU date's line for a date-time, or None when it refuses it."""
    run = subprocess.run(["date", "-d", text, "+" + FORMAT], capture_output=True, text=True,
                         env=dict(os.environ, TZ=zone, LC_ALL="C"))
    return run.stdout.rstrip("\n") if run.returncode == 0 else None


def daylight(zone, line):
    """Whether date's line is on daylight saving time, from the same database."""
    stamp = int(line.split()[-1])
    return bool(datetime.fromtimestamp(stamp, ZoneInfo(zone)).dst())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine")
    parser.add_argument("--locales")
    parser.add_argument("tool")
    parser.add_argument("--sweep", type=int, default=3000, help="random date-times a zone (native)")
    args = parser.parse_args()
    command = [args.tool]
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    environment.update(LC_ALL="C.UTF-8")
    if args.wine:
        here = os.path.dirname(os.path.abspath(__file__))
        command = [os.path.join(here, "..", "..", "tools", "wine-run"), args.wine, args.tool]
    failures = 0

    def horalux(zone, arguments, stdin=None):
        run = subprocess.run(command + arguments, capture_output=True, input=stdin, timeout=300,
                             env=dict(environment, TZ=zone))
        return run.returncode, run.stdout.decode("utf-8").replace("\r\n", "\n"), run.stderr.decode("utf-8")

    def fail(zone, text, message):
        nonlocal failures
        failures += 1
        print(f"{zone} {text}: {message}")

    for zone, rows in ZONES.items():
        lacks = WINE_LACKS.get(zone, ([], ""))[0] if args.wine else []
        for text in rows:
            if text in lacks:
                continue
            expected = date_says(zone, text)
            status, out, err = horalux(zone, ["-d", text.replace(" ", "T"), FORMAT])
            if expected is None:
                if status != 1 or out != "" or "No such local time" not in err:
                    fail(zone, text, f"date refuses it; horalux gave {status} {out!r} {err!r}")
                continue
            seconds = int(expected.split(" ")[-1])
            givens = [(text, expected, (status, out, err))]
            for instant in (f"@{seconds}", f"@{seconds - 3600}", f"@{seconds + 3600}"):
                line = expected if instant == f"@{seconds}" else date_says(zone, instant)
                if line is not None and 1601 <= int(line.split("-")[0]) <= 9999:
                    givens.append((instant, line, horalux(zone, ["-d", instant, FORMAT])))
            for given, expected, (status, out, err) in givens:
                if status != 0:
                    fail(zone, given, f"horalux failed with {status}: {err!r}; date says {expected}")
                    continue
                got = out.rstrip("\n")
                if not args.wine:
                    if got != expected:
                        fail(zone, given, f"horalux {got!r}, date {expected!r}")
                    continue
                # F, T, z and s as date writes them; the name is Windows'.
                words, expected_words = got.split(" "), expected.split(" ")
                if words[:3] + words[-1:] != expected_words[:3] + expected_words[-1:]:
                    fail(zone, given, f"horalux {got!r}, date {expected!r}")
                elif ("Daylight" in got) != daylight(zone, expected):
                    fail(zone, given, f"horalux {got!r} names the other half of the year than date {expected!r}")

    if args.locales and not args.wine:
        # A locale whose time picture shows the zone (%Z in Egypt's %X).
        for text in ("2024-07-01 12:00:00", "2024-12-13 12:00:00"):
            env = dict(environment, TZ="Europe/Paris", LC_ALL="ar_EG.UTF-8", LOCPATH=args.locales)
            expected = subprocess.run(["date", "-d", text, "+%X|%c"], capture_output=True, env=env).stdout
            got = subprocess.run(command + ["-d", text.replace(" ", "T"), "%X|%#c"], capture_output=True,
                                 env=env).stdout
            # horalux's %c is the short date and the time; only the time's
            # zone part is compared there.
            if got.split(b"|")[0] != expected.split(b"|")[0]:
                fail("ar_EG Europe/Paris", text, f"horalux {got!r}, date {expected!r}")

    if not args.wine and args.sweep:
        # Random date-times from 1700 to 2100 in every zone, in bulk. Each line
        # written begins with the date-time read; a refused one writes none.
        # date -f carries its guess of the offset from line to line, so a
        # repeated hour may come out otherwise than with -d: where the two
        # differ, date is asked again for that date-time alone.
        generator = random.Random(20241213)
        start = datetime(1700, 1, 1)
        for zone in ZONES:
            texts = sorted({(start + timedelta(seconds=generator.randrange(400 * 365 * 86400)))
                            .strftime("%Y-%m-%d %H:%M:%S") for _ in range(args.sweep)})
            stdin = ("\n".join(texts) + "\n").encode()
            dates = subprocess.run(["date", "-f", "-", "+" + FORMAT], input=stdin, capture_output=True,
                                   env=dict(os.environ, TZ=zone, LC_ALL="C")).stdout.decode()
            _, out, _ = horalux(zone, ["-f", "-", FORMAT], stdin.replace(b" ", b"T"))
            by_date = {line[:19]: line for line in dates.splitlines()}
            by_horalux = {line[:19]: line for line in out.splitlines()}
            for text in texts:
                if by_horalux.get(text) != by_date.get(text) and by_horalux.get(text) != date_says(zone, text):
                    fail(zone, text, f"sweep: horalux {by_horalux.get(text)!r}, date {date_says(zone, text)!r}")
            # Each instant date names is written as date writes it, a repeated
            # hour told apart by the instant.
            lines = dates.splitlines()
            instants = "".join("@" + line.split(" ")[-1] + "\n" for line in lines).encode()
            _, out, _ = horalux(zone, ["-f", "-", FORMAT], instants)
            for line, got in zip(lines, out.splitlines() + [None] * len(lines)):
                if got != line:
                    fail(zone, "@" + line.split(" ")[-1], f"sweep: horalux {got!r}, date {line!r}")
    if failures:
        print(f"{failures} differences")
        return 1
    print("every zone agrees with date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
