#!/usr/bin/python3
"""The SQLite extension through Python's sqlite3 module, held to the tool.

usage: extension_test.py --extension horalux.so --tool horalux

Every result of horalux(value, format) is what `horalux -d VALUE FORMAT` writes
with TZ=UTC and LC_ALL=C (an integer or a real as @SECONDS), and of
horalux(value, format, zone [, locale]) what it writes of the same instant with
TZ=zone (and LC_ALL=locale, from the build's locales at LOCPATH); every error is
an SQL error with the tool's message and the character its caret stands under;
horalux_parse reads what `horalux -i FORMAT -d TEXT '%F %T'` reads, in UTC or
with TZ=zone. The functions are deterministic: they work in an index
expression, a generated column and a CHECK constraint, in any zone, and refuse a
text whose reading takes the date from the clock.
"""
import argparse
import os
import sqlite3
import subprocess
import sys
import unittest

EXTENSION = None
TOOL = None
TOOL_ENV = {"TZ": "UTC", "LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
if "LOCPATH" in os.environ:
    TOOL_ENV["LOCPATH"] = os.environ["LOCPATH"]

# Values of every kind that horalux() writes: texts of the plug-in's language,
# SQLite's own date-times among them, integers and reals of seconds since 1970.
VALUES = [
    "2024-03-05 13:05:09",
    "2024-03-05",
    "2024-03-05 13:05:09.250",
    "2024-02-29 00:00:00.000",
    "2024-03-05T12:00Z",
    "2024-03-05 13:05:09.25 UTC",
    "2024-W10-2",
    "2020-W01-1T08:30",
    "2024-065",
    " 2024-02-29 23:59:59.999 ",
    "1601-01-01",
    "9999-12-31 23:59:59",
    "@1709643909",
    0,
    1709643909,
    -11644473600,
    253402300799,
    -1.5,
    1709643909.25,
    1709643909.125,
]

FORMATS = [
    "%F %T",
    "%A %#d %B %Y, %H:%M:%S.%L %Z",
    "%G-W%V-%u %j %J %U %W",
    "%s",
    "%OY %?d %#Q %D %v",
    "%B{{10}}|%d{{5:*}}|%#m{{2:48}}",
    "\\u00E9\\p %% %x %X %c",
]

# Texts and formats that the tool refuses, with the message and the place of
# the caret that the SQL error must give.
ERRORS = [
    ("2024-13-01", "%F"),
    ("2024-13-01 00:00:00", "%F"),
    ("2023-02-29 12:00:00", "%F"),
    ("2024-03-05 24:00:00", "%F"),
    ("2024-03-05 12:60:00", "%F"),
    ("2024-03-05 12:00:60.000", "%F"),
    ("1600-12-31 23:59:59", "%F"),
    ("0000-01-01", "%F"),
    ("2024-03-05 12:00:00", "%B{{1023}}" * 9),
    ("2024-02-30", "%F"),
    ("2024-03-05 12", "%F"),
    ("2024-03-05x", "%F"),
    ("2024-W54-1", "%F"),
    ("1600-12-31", "%F"),
    ("", "%F"),
    ("now", "%F"),
    ("-x", "%F"),
    ("+", "%F"),
    ("@99999999999999", "%F"),
    ("2024-03-05", "%B{{1023}}" * 9),
]

# Texts whose reading takes the date from the clock, those that the library
# would refuse among them: their error would depend on today's date too.
CLOCK_TEXTS = ["*", "**", " *", "+3", "-7", "+-3", "+0 12:00", "+3 12:00Z", "\u00a0+1", "\u3000**", "+3 25:00",
               "-99999999", "* 12:00"]

# Input formats that give the date without the clock, with a text each.
READINGS = [
    ("%F %T", "2024-03-05 13:05:09"),
    ("%d/%b/%Y:%H:%M:%S %z", "05/Mar/2024:13:05:09 +0100"),
    ("%d.%m.%y", "05.03.24"),
    ("%G-W%V-%u", "2024-W10-2"),
    ("%#Q", "2024-W10-2"),
    ("%Q", "2024-065"),
    ("%G", "2025"),
    ("%s", "1709643909"),
    ("%J", "154386"),
    ("%a %b %e %H:%M:%S %Y", "Tue Mar  5 13:05:09 2024"),
    ("%x", "03/05/24"),
    ("%c", "03/05/24 13:05:09"),
    ("%#x", "Tuesday 5 March 2024"),
    ("%A %?d %B %OY", "Tuesday 5th March MMXXIV"),
    ("%C", "20"),
    ("%Y %A", "2024 Monday"),
    ("%Y{{6}}-%m", "  2024-03"),
    ("\\%H %Y", "%H 2024"),
]

# Input formats that leave the year, and so the date, to the clock.
CLOCK_READINGS = [
    ("%H:%M", "13:05"),
    ("%d/%m", "05/03"),
    ("%b %e %T", "Mar  5 13:05:09"),
    ("%A", "Tuesday"),
    ("W%V", "W10"),
    ("%j", "065"),
    ("%G %m %d", "2024 03 05"),
    ("%G %j", "2024 065"),
    ("\\%Y %m", "%Y 03"),
    ("%m{{2}}%%Y", "03%Y"),
]

# Formats that write all a reading of them needs, for the round trips.
ROUND_TRIPS = ["%F %T", "%d/%b/%Y:%H:%M:%S %z", "%A %#d %B %Y %T", "%G-W%V-%u %T", "%s", "%OY %Q %T", "%#c"]


# Zones of the database and a POSIX TZ text, either side of their changes of the clocks.
ZONES = ["Europe/Paris", "America/St_Johns", "Asia/Kolkata", "CET-1CEST,M3.5.0,M10.5.0/3"]
ZONE_VALUES = ["2024-03-31 00:59:59", "2024-03-31 01:00:00", "2024-10-27 00:30:00", "2024-10-27 01:30:00",
               "2024-11-03 03:30:00", "2024-03-05T12:00Z", "2024-W10-2T08:00", 1709643909, -1.5, "1601-01-01 12:00"]
ZONE_FORMATS = ["%F %T %z %Z", "%A %#d %B %Y %H:%M:%S.%L %:z", "%s %G-W%V-%u %j"]


def tool(*arguments, zone="UTC", locale="C"):
    """The tool's standard output without its line end, its standard error, and its exit status."""
    run = subprocess.run([TOOL, *arguments], capture_output=True, env=dict(TOOL_ENV, TZ=zone, LC_ALL=locale))
    output = run.stdout.decode("utf-8")
    return (output[:-1] if output.endswith("\n") else output), run.stderr.decode("utf-8"), run.returncode


def tool_value(value):
    return value if isinstance(value, str) else f"@{value!r}"


def expected_error(function, stderr, names):
    """The SQL error that the tool's message stands for: the message, then the character
    under the caret in the text the tool echoes, named by `names` (echo -> name)."""
    lines = [line for line in stderr.split("\n") if not line.startswith("Try 'horalux --help'")]
    blank = lines.index("") if "" in lines else len(lines)
    message = "\n".join(lines[:blank])
    assert message.startswith("horalux: "), stderr
    text = f"{function}: {message[len('horalux: '):]}"
    if blank + 2 < len(lines) and lines[blank + 2].strip() == "^":
        echo, column = lines[blank + 1], lines[blank + 2].index("^")
        where = "the end" if column == len(echo) else f"character {column + 1}"
        text += f" (at {where} of the {names[echo]})"
    return text


class Extension(unittest.TestCase):
    def setUp(self):
        self.db = sqlite3.connect(":memory:")
        self.db.enable_load_extension(True)
        self.db.load_extension(EXTENSION)
        self.db.enable_load_extension(False)

    def tearDown(self):
        self.db.close()

    def one(self, sql, *parameters):
        return self.db.execute(sql, parameters).fetchone()[0]

    def error(self, sql, *parameters):
        with self.assertRaises(sqlite3.OperationalError) as caught:
            self.db.execute(sql, parameters).fetchone()
        return str(caught.exception)

    def test_writes_what_the_tool_writes(self):
        for value in VALUES:
            for fmt in FORMATS:
                with self.subTest(value=value, format=fmt):
                    expected, stderr, status = tool(f"--date={tool_value(value)}", "--", fmt)
                    self.assertEqual(status, 0, stderr)
                    self.assertEqual(self.one("SELECT horalux(?, ?)", value, fmt), expected)

    def test_reals_are_rounded_to_the_millisecond(self):
        # As SQLite's own 'unixepoch' reads them: 0.1 is not exact in binary.
        for value, expected in [(1709643909.1, "2024-03-05 13:05:09.100"), (1.9999, "1970-01-01 00:00:02.000"),
                                (-0.0004, "1970-01-01 00:00:00.000"), (-0.0006, "1969-12-31 23:59:59.999")]:
            with self.subTest(value=value):
                self.assertEqual(self.one("SELECT horalux(?, '%F %T.%L')", value), expected)

    def test_null_in_null_out(self):
        for sql in ["SELECT horalux(NULL, '%F')", "SELECT horalux('2024-03-05', NULL)", "SELECT horalux_parse(NULL)",
                    "SELECT horalux_parse(NULL, '%F')", "SELECT horalux_parse('2024-03-05', NULL)"]:
            with self.subTest(sql=sql):
                self.assertIsNone(self.one(sql))

    def test_errors_are_the_tools(self):
        for value, fmt in ERRORS:
            with self.subTest(value=value, format=fmt[:40]):
                _, stderr, status = tool(f"--date={value}", "--", fmt)
                self.assertEqual(status, 1, stderr)
                expected = expected_error("horalux", stderr, {value: "date-time", fmt: "format"})
                self.assertEqual(self.error("SELECT horalux(?, ?)", value, fmt), expected)

    def test_seconds_outside_the_years(self):
        # The library's message for an instant, which has no text for a caret.
        for value in [99999999999999, -11644473601, 253402300800, 1e300, float("-inf")]:
            with self.subTest(value=value):
                self.assertEqual(self.error("SELECT horalux(?, '%F')", value),
                                 "horalux: Date out of range: the years are 1601 - 9999")

    def test_reading_errors_are_the_tools(self):
        # A format refused is refused before anything is read, a clock it would read too.
        for fmt, text in [("%d/%b/%Y", "05/Foo/2024"), ("%A %F", "Tuesday 2024-03-06"), ("%Y %", "2024"),
                          ("%H %", "13"), ("%Y-%m-%d", "2024-03-05 13:05")]:
            with self.subTest(format=fmt, text=text):
                _, stderr, status = tool("-i", fmt, f"--date={text}", "%F")
                self.assertIn(status, (1, 2), stderr)
                expected = expected_error("horalux_parse", stderr, {text: "text", fmt: "input format"})
                self.assertEqual(self.error("SELECT horalux_parse(?, ?)", text, fmt), expected)

    def test_a_nul_character_is_refused(self):
        for sql, name in [("SELECT horalux('2024-03-05' || char(0) || 'x', '%F')", "horalux: the date-time"),
                          ("SELECT horalux('2024-03-05', '%F' || char(0) || '%T')", "horalux: the format"),
                          ("SELECT horalux_parse('2024' || char(0), '%Y')", "horalux_parse: the text"),
                          ("SELECT horalux_parse('2024', '%Y' || char(0))", "horalux_parse: the input format")]:
            with self.subTest(sql=sql):
                self.assertEqual(self.error(sql), f"{name} holds a NUL character")

    def test_the_longest_result_fits(self):
        # 8191 UTF-16 units of three bytes each: the most a result can take.
        fmt = "\u20ac" * 8191
        self.assertEqual(self.one("SELECT horalux('2024-03-05', ?)", fmt), fmt)

    def test_a_text_that_reads_the_clock_is_refused(self):
        for text in CLOCK_TEXTS:
            for sql in ["SELECT horalux(?, '%F')", "SELECT horalux_parse(?)"]:
                with self.subTest(text=text, sql=sql):
                    function = sql.split()[1].split("(")[0]
                    self.assertEqual(self.error(sql, text),
                                     f"{function}: the date-time reads the clock, which a deterministic function "
                                     f"cannot; pass datetime('now') or date('now', '+N days') instead")

    def test_reads_what_the_tool_reads(self):
        for fmt, text in READINGS:
            with self.subTest(format=fmt, text=text):
                expected, stderr, status = tool("-i", fmt, f"--date={text}", "%F %T")
                self.assertEqual(status, 0, stderr)
                self.assertEqual(self.one("SELECT horalux_parse(?, ?)", text, fmt), expected)
        for text in ["2024-03-05 13:05:09", "2024-03-05T12:00Z", "2024-W10-2T08:00", "2024-065", "@1709643909.5"]:
            with self.subTest(text=text):
                expected, stderr, status = tool(f"--date={text}", "%F %T")
                self.assertEqual(status, 0, stderr)
                self.assertEqual(self.one("SELECT horalux_parse(?)", text), expected)

    def test_a_format_that_leaves_the_year_to_the_clock_is_refused(self):
        for fmt, text in CLOCK_READINGS:
            with self.subTest(format=fmt, text=text):
                self.assertEqual(self.error("SELECT horalux_parse(?, ?)", text, fmt),
                                 "horalux_parse: the input format gives no year, so the date would come from the "
                                 "clock, which a deterministic function cannot read; add the year to the format and "
                                 "the text")

    def test_round_trips(self):
        for value in VALUES:
            for fmt in ROUND_TRIPS:
                with self.subTest(value=value, format=fmt):
                    written = self.one("SELECT horalux(?, ?)", value, fmt)
                    self.assertEqual(self.one("SELECT horalux_parse(?, ?)", written, fmt),
                                     self.one("SELECT horalux(?, '%F %T')", value))

    def test_deterministic_and_innocuous(self):
        # A schema of an untrusted database may use only innocuous functions.
        self.db.executescript("""
            PRAGMA trusted_schema = OFF;
            CREATE TABLE log(
                t TEXT CHECK (horalux_parse(t) IS NOT NULL),
                week TEXT GENERATED ALWAYS AS (horalux(t, '%G-W%V')) STORED,
                day TEXT GENERATED ALWAYS AS (horalux_parse(t, '%F %T')) VIRTUAL);
            CREATE INDEX log_weekday ON log(horalux(t, '%A'));
            INSERT INTO log(t) VALUES ('2024-03-05 13:05:09'), ('2024-12-30 00:00:00'), ('2025-01-05 23:59:59');
        """)
        rows = self.db.execute("SELECT t, week FROM log WHERE horalux(t, '%A') = 'Monday'").fetchall()
        self.assertEqual(rows, [("2024-12-30 00:00:00", "2025-W01")])
        plan = " ".join(row[3] for row in self.db.execute(
            "EXPLAIN QUERY PLAN SELECT t FROM log WHERE horalux(t, '%A') = 'Monday'"))
        self.assertIn("USING INDEX log_weekday", plan)
        self.assertEqual(self.one("SELECT count(*) FROM log WHERE week = '2025-W01'"), 2)
        with self.assertRaises(sqlite3.OperationalError) as caught:
            self.db.execute("INSERT INTO log(t) VALUES ('+1 12:00')")
        self.assertIn("reads the clock", str(caught.exception))
        flags = dict(self.db.execute("SELECT name || '/' || narg, flags FROM pragma_function_list "
                                     "WHERE name LIKE 'horalux%'").fetchall())
        self.assertEqual(sorted(flags), ["horalux/2", "horalux/3", "horalux/4", "horalux_parse/1", "horalux_parse/2",
                                         "horalux_parse/3"])
        for name, value in flags.items():
            with self.subTest(function=name):
                self.assertEqual(value & 0x800, 0x800, "SQLITE_DETERMINISTIC")
                self.assertEqual(value & 0x200000, 0x200000, "SQLITE_INNOCUOUS")

    def test_writes_in_a_zone_what_the_tool_writes_there(self):
        # The value is read in UTC, as SQLite reads it, and written in the zone.
        for value in ZONE_VALUES:
            # The instant, as @SECONDS: texts here have no fraction before 1970.
            instant, stderr, status = tool(f"--date={tool_value(value)}", "@%s.%#f")
            self.assertEqual(status, 0, stderr)
            for zone in ZONES:
                for fmt in ZONE_FORMATS:
                    with self.subTest(value=value, zone=zone, format=fmt):
                        given = instant if isinstance(value, str) else tool_value(value)
                        expected, stderr, status = tool(f"--date={given}", "--", fmt, zone=zone)
                        self.assertEqual(status, 0, stderr)
                        self.assertEqual(self.one("SELECT horalux(?, ?, ?)", value, fmt, zone), expected)
                        self.assertEqual(self.one("SELECT horalux(?, ?, ?, 'C')", value, fmt, zone), expected)
        # Without a zone, and in UTC, alike.
        self.assertEqual(self.one("SELECT horalux('2024-03-05 13:05:09', '%c %Z', 'UTC')"),
                         self.one("SELECT horalux('2024-03-05 13:05:09', '%c %Z')"))

    def test_writes_in_a_locale_what_the_tool_writes_in_it(self):
        fmt = "%A %#d %B %Y, %c"
        for locale in ("fr_FR.UTF-8", "ja_JP.UTF-8"):
            with self.subTest(locale=locale):
                expected, stderr, status = tool("--date=@1709643909", fmt, zone="Europe/Paris", locale=locale)
                self.assertEqual(status, 0, stderr)
                self.assertEqual(self.one("SELECT horalux(1709643909, ?, 'Europe/Paris', ?)", fmt, locale), expected)

    def test_reads_in_a_zone_what_the_tool_reads_there(self):
        for zone in ZONES:
            for fmt, text in READINGS + [("%F %T", "2024-03-31 02:30:00"), ("%F %T", "2024-10-27 02:30:00"),
                                         ("%F %T.%L", "2024-10-27 01:59:59.999")]:
                with self.subTest(zone=zone, format=fmt, text=text):
                    seconds, stderr, status = tool("-i", fmt, f"--date={text}", "%s", zone=zone)
                    if status != 0:
                        expected = expected_error("horalux_parse", stderr, {text: "text", fmt: "input format"})
                        self.assertEqual(self.error("SELECT horalux_parse(?, ?, ?)", text, fmt, zone), expected)
                        continue
                    expected, _, _ = tool(f"--date=@{seconds}", "%F %T")
                    self.assertEqual(self.one("SELECT horalux_parse(?, ?, ?)", text, fmt, zone), expected)

    def test_zones_that_change_from_row_to_row(self):
        # A statement keeps what it made for a constant zone; a zone of each row
        # is taken row by row.
        self.db.executescript("""
            CREATE TABLE visits(t TEXT, zone TEXT);
            INSERT INTO visits VALUES ('2024-03-31 01:30:00', 'Europe/Paris'), ('2024-03-31 01:30:00', 'Asia/Tokyo'),
                                      ('2024-03-31 01:30:00', 'Europe/Paris'), ('2024-03-31 01:30:00', NULL),
                                      ('2024-03-31 01:30:00', 'America/St_Johns');
        """)
        rows = self.db.execute("SELECT horalux(t, '%F %T %Z', zone), horalux_parse(horalux(t, '%F %T', zone), "
                               "'%F %T', zone) FROM visits").fetchall()
        self.assertEqual(rows, [("2024-03-31 03:30:00 CEST", "2024-03-31 01:30:00"),
                                ("2024-03-31 10:30:00 JST", "2024-03-31 01:30:00"),
                                ("2024-03-31 03:30:00 CEST", "2024-03-31 01:30:00"), (None, None),
                                ("2024-03-30 23:00:00 NDT", "2024-03-31 01:30:00")])
        for sql in ("SELECT horalux(0, '%F', 'Nowhere/Else')", "SELECT horalux_parse('2024', '%Y', 'Nowhere/Else')",
                    "SELECT horalux(0, '%F', 'UTC', 'xx_XX.UTF-8')"):
            with self.subTest(sql=sql):
                self.assertRegex(self.error(sql), "^horalux(_parse)?: no such (time zone|locale)$")

    def test_a_zone_in_an_index_and_a_generated_column(self):
        # Deterministic in any zone: what a zone gives depends on the time zone
        # database alone.
        self.db.executescript("""
            CREATE TABLE log(t TEXT, hour TEXT GENERATED ALWAYS AS (horalux(t, '%H', 'Europe/Paris')) STORED);
            CREATE INDEX log_day ON log(horalux(t, '%F', 'America/New_York'));
            INSERT INTO log(t) VALUES ('2024-03-05 03:00:00'), ('2024-03-05 06:00:00'), ('2024-03-10 12:00:00');
        """)
        rows = self.db.execute("SELECT t, hour FROM log WHERE horalux(t, '%F', 'America/New_York') = '2024-03-04'")
        self.assertEqual(rows.fetchall(), [("2024-03-05 03:00:00", "04")])
        plan = " ".join(row[3] for row in self.db.execute(
            "EXPLAIN QUERY PLAN SELECT t FROM log WHERE horalux(t, '%F', 'America/New_York') = '2024-03-04'"))
        self.assertIn("USING INDEX log_day", plan)

    def test_a_function_replaced_keeps_the_others(self):
        # The context stays while any function holds it.
        self.db.create_function("horalux", 2, lambda value, fmt: "replaced")
        self.assertEqual(self.one("SELECT horalux('2024-03-05', '%F')"), "replaced")
        self.assertEqual(self.one("SELECT horalux_parse('2024-03-05')"), "2024-03-05 00:00:00")


def main():
    global EXTENSION, TOOL
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--extension", required=True)
    parser.add_argument("--tool", required=True)
    options, rest = parser.parse_known_args()
    EXTENSION, TOOL = os.path.abspath(options.extension), os.path.abspath(options.tool)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=1)


if __name__ == "__main__":
    main()
