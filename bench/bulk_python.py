"""The Python side of the bulk benchmark: what someone would write with the standard
library to turn a file of date-times into text, one line each.

usage: python3 bulk_python.py FILE FORMAT > OUT

Reads each line of FILE (such as `2024-03-05 13:05:09`) with
datetime.fromisoformat, the fastest reader in the standard library, and writes it
through datetime.strftime in the user's locale (LC_ALL, LC_TIME, LANG), one result
a line on standard output. A format that shows the zone's offset is written for
an aware datetime in the zone that TZ names, so that each line has the offset in
force at its own date-time.
"""
import datetime
import locale
import os
import sys


def main():
    # Python sets only LC_CTYPE from the environment; the names come from LC_TIME.
    locale.setlocale(locale.LC_ALL, "")
    path, fmt = sys.argv[1], sys.argv[2]
    parse = datetime.datetime.fromisoformat
    if "%z" in fmt and os.environ.get("TZ", "UTC") != "UTC":
        from zoneinfo import ZoneInfo

        zone = ZoneInfo(os.environ["TZ"])
        with open(path, encoding="utf-8") as lines:
            sys.stdout.writelines(parse(line.rstrip("\n")).replace(tzinfo=zone).strftime(fmt) + "\n"
                                  for line in lines)
        return
    with open(path, encoding="utf-8") as lines:
        sys.stdout.writelines(parse(line.rstrip("\n")).strftime(fmt) + "\n" for line in lines)


if __name__ == "__main__":
    main()
