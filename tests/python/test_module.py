"""The Python package horalux against the native tool and the shared table of calls.

Run by ctest (python_module) with PYTHONPATH at the build's package, HORALUX_TOOL
the native tool and LOCPATH the build's compiled locales.
"""
import datetime
import json
import locale
import os
import pickle
import runpy
import subprocess
import threading
import zoneinfo

import numpy
import pandas
import pytest

import horalux

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.environ["HORALUX_TOOL"]
LOCPATH = os.environ["LOCPATH"]
# The shared table's runner, whose columns and carets are the tool's.
CALLS = runpy.run_path(os.path.join(TOP, "tests", "cases", "run_calls.py"), run_name="run_calls")
with open(CALLS["TABLE"], encoding="utf-8") as table:
    CALL_ROWS = json.load(table)

UTC = datetime.timezone.utc
PARIS = zoneinfo.ZoneInfo("Europe/Paris")
KOLKATA = zoneinfo.ZoneInfo("Asia/Kolkata")


def tool(arguments, zone="UTC", locale_name="C.UTF-8"):
    """The tool's standard output, or its standard error behind "horalux: " when
    it fails, run in the zone (None: TZ unset) and the locale given."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "TZ")}
    environment.update(LC_ALL=locale_name, LOCPATH=LOCPATH)
    if zone is not None:
        environment["TZ"] = zone
    run = subprocess.run([TOOL, *arguments], capture_output=True, env=environment, timeout=60)
    if run.returncode != 0:
        return run.stderr.decode("utf-8")
    return run.stdout.decode("utf-8").removesuffix("\n")


def shown_error(error):
    """An error written as the tool writes it."""
    return "horalux: " + str(error) + "\n"


# ---- The shared table of calls ----

@pytest.mark.parametrize("row", CALL_ROWS, ids=[f"row{i}" for i in range(len(CALL_ROWS))])
def test_shared_calls(row):
    argument = row["d"] + "," + row["f"]
    if "err" in row:
        with pytest.raises(horalux.Error) as caught:
            horalux.call(argument, tz="UTC", locale="C.UTF-8")
        error = caught.value
        expected = CALLS["tool_caret"](row["err"])
        assert str(error) == expected
        if error.caret is None:
            assert error.text is None and error.message == expected
        else:
            # The caret's index in characters, placed by the tool's columns.
            assert error.text == argument
            assert error.message + "\n\n" + error.text + "\n" + " " * CALLS["columns"](error.text[:error.caret]) \
                + "^" == expected
        return
    try:
        result = horalux.call(argument, tz="UTC", locale="C.UTF-8")
    except horalux.Error as error:
        # A result that fills the plug-in's 8191 units may have been cut there:
        # the tool, and so the library, refuses it.
        units = len(row.get("out", "").encode("utf-16-le")) // 2
        assert units >= CALLS["LONGEST_RESULT"] - 1, str(error)
        assert shown_error(error) == CALLS["CUT_MESSAGE"]
        assert error.status == 5
        return
    if "platform" in row:
        assert result != ""
    else:
        assert result == row["out"]


# ---- Values, zones and locales, beside the tool ----

FORMAT = "%a %F %T.%L %Z %z %j %G-W%V-%u %s"
# (value, tz, locale, format, the tool's -d text)
BESIDE_THE_TOOL = [
    # A naive datetime is a local time of tz, on either side of a change of the clocks.
    (datetime.datetime(2024, 3, 31, 1, 59, 59, 250000), "Europe/Paris", "C", FORMAT, "2024-03-31 01:59:59.250"),
    (datetime.datetime(2024, 3, 31, 3, 0), "Europe/Paris", "C", FORMAT, "2024-03-31 03:00"),
    (datetime.datetime(2024, 10, 27, 4, 30), "Europe/Paris", "C", FORMAT, "2024-10-27 04:30"),
    (datetime.datetime(2024, 3, 5, 13, 5, 9), "Asia/Kolkata", "C", FORMAT, "2024-03-05 13:05:09"),
    (datetime.datetime(2024, 11, 3, 12, 0), "America/St_Johns", "C", FORMAT, "2024-11-03 12:00"),
    (datetime.datetime(1601, 1, 1), "UTC", "C", FORMAT, "1601-01-01"),
    (datetime.datetime(9999, 12, 31, 23, 59, 59, 999999), "UTC", "C", FORMAT, "9999-12-31 23:59:59.999"),
    # An aware one is its instant, written in tz.
    (datetime.datetime(2024, 3, 31, 0, 59, 59, tzinfo=UTC), "Europe/Paris", "C", FORMAT, "@1711846799"),
    (datetime.datetime(2024, 3, 31, 1, 0, tzinfo=UTC), "Europe/Paris", "C", FORMAT, "@1711846800"),
    (datetime.datetime(2024, 3, 5, 18, 35, tzinfo=KOLKATA), "America/St_Johns", "C", FORMAT, "@1709643900"),
    (datetime.datetime(2024, 7, 1, 12, 0, tzinfo=PARIS), "UTC", "C", FORMAT, "@1719828000"),
    # A date is its midnight.
    (datetime.date(2024, 3, 5), "America/St_Johns", "C", FORMAT, "2024-03-05"),
    (datetime.date(2024, 12, 30), "UTC", "C", FORMAT, "2024-12-30"),
    # Seconds since 1970, whole or with a fraction, either side of 1970.
    (1709643909, "Europe/Paris", "C", FORMAT, "@1709643909"),
    (-1, "UTC", "C", FORMAT, "@-1"),
    (1709643909.25, "Asia/Kolkata", "C", FORMAT, "@1709643909.25"),
    (-1.5, "Europe/Paris", "C", FORMAT, "@-1.5"),
    # A text of the plug-in's language.
    ("2024-W10-2T08:00Z", "Europe/Paris", "C", FORMAT, "2024-W10-2T08:00Z"),
    ("2024-065 12:30", "America/St_Johns", "C", FORMAT, "2024-065 12:30"),
    # Locales: their names, and native digits with ~.
    (datetime.datetime(2024, 3, 5, 13, 5), "Europe/Paris", "fr_FR.UTF-8", "%A %#d %B %Y, %c", "2024-03-05 13:05"),
    (datetime.datetime(2024, 8, 15, 6, 0), "Europe/Paris", "fr_FR.UTF-8", "%a %b %p|%^A|%x", "2024-08-15 06:00"),
    (datetime.datetime(2024, 3, 5, 13, 5), "UTC", "ja_JP.UTF-8", "%A %B %~d日 %x %X", "2024-03-05 13:05"),
    (datetime.datetime(2024, 3, 5, 13, 5), "UTC", "ar_EG.UTF-8", "%~d %B %~Y %A %~H:%~M", "2024-03-05 13:05"),
    (1709643909, "Asia/Kolkata", "ar_EG.UTF-8", "%~d/%~m/%~Y %~T %Z", "@1709643909"),
]


@pytest.mark.parametrize("value, zone, locale_name, fmt, text", BESIDE_THE_TOOL)
def test_values_beside_the_tool(value, zone, locale_name, fmt, text):
    assert horalux.format(value, fmt, tz=zone, locale=locale_name) == tool(["-d", text, fmt], zone, locale_name)


# An aware datetime without tz is written at its own offset, under its own name.
@pytest.mark.parametrize("value, expected", [
    (datetime.datetime(2024, 3, 5, 18, 35, tzinfo=KOLKATA), "2024-03-05 18:35:00 IST +0530"),
    (datetime.datetime(2024, 7, 1, 12, 0, tzinfo=PARIS), "2024-07-01 12:00:00 CEST +0200"),
    (datetime.datetime(2024, 3, 5, 13, 5, tzinfo=UTC), "2024-03-05 13:05:00 UTC +0000"),
    (datetime.datetime(2024, 3, 5, 9, 35, tzinfo=zoneinfo.ZoneInfo("America/St_Johns")),
     "2024-03-05 09:35:00 NST -0330"),
    (datetime.datetime(2024, 3, 5, 9, 35, tzinfo=datetime.timezone(datetime.timedelta(hours=-3, minutes=-30))),
     "2024-03-05 09:35:00 -0330 -0330"),
    (datetime.datetime(1900, 1, 1, tzinfo=PARIS), "1900-01-01 00:00:00 PMT +0009"),
])
def test_aware_at_its_own_offset(value, expected):
    assert horalux.format(value, "%F %T %Z %z") == expected


def test_process_zone_and_locale():
    # None is the process's zone (TZ), and the locale that Python set for LC_TIME.
    fmt = "%A %F %T %Z"
    assert horalux.format(1709643909, fmt) == tool(["-d", "@1709643909", fmt], os.environ.get("TZ"))
    try:
        locale.setlocale(locale.LC_TIME, "fr_FR.UTF-8")
        assert horalux.format(datetime.date(2024, 3, 5), "%A %B", tz="UTC") == "mardi mars"
    finally:
        locale.setlocale(locale.LC_TIME, "C")
    assert horalux.format(datetime.date(2024, 3, 5), "%A %B", tz="UTC") == "Tuesday March"


# ---- Reading ----

@pytest.mark.parametrize("text, formats, zone, expected", [
    ("05/Mar/2024:13:05:09 +0100", "%d/%b/%Y:%H:%M:%S %z", "UTC", "2024-03-05T12:05:09+00:00"),
    ("05/Mar/2024:13:05:09 +0100", "%d/%b/%Y:%H:%M:%S %z", "Asia/Kolkata", "2024-03-05T17:35:09+05:30"),
    ("2024-03-05 13:05:09.250", "%F %T.%L", "America/St_Johns", "2024-03-05T13:05:09.250000-03:30"),
    ("2024-07-01 12:00", "%F %R", "Europe/Paris", "2024-07-01T12:00:00+02:00"),
    # The first input format that reads the whole text wins.
    ("2024-03-05", ["%d.%m.%Y", "%F"], "UTC", "2024-03-05T00:00:00+00:00"),
    ("05.03.2024", ("%d.%m.%Y", "%F"), "UTC", "2024-03-05T00:00:00+00:00"),
    ("Tuesday 5th March MMXXIV", "%A %?d %B %OY", "UTC", "2024-03-05T00:00:00+00:00"),
    ("2024-W10", "%G-W%V", "Europe/Paris", "2024-03-04T00:00:00+01:00"),
    # Missing fields from their start; a month alone is its first day.
    ("March 2024", "%B %Y", "Europe/Paris", "2024-03-01T00:00:00+01:00"),
    ("@1709643909", None, "Europe/Paris", "2024-03-05T14:05:09+01:00"),
    ("2024-03-05T13:05:09Z", None, "Europe/Paris", "2024-03-05T14:05:09+01:00"),
])
def test_parse(text, formats, zone, expected):
    read = horalux.parse(text, formats, tz=zone)
    assert read.isoformat() == expected
    assert read.utcoffset() is not None


def test_parse_missing_year_and_date_from_the_clock():
    now = datetime.datetime.now(KOLKATA)
    read = horalux.parse("13:05", "%H:%M", tz="Asia/Kolkata")
    assert (read.hour, read.minute, read.utcoffset()) == (13, 5, datetime.timedelta(hours=5, minutes=30))
    assert read.date() in (now.date(), datetime.datetime.now(KOLKATA).date())
    assert horalux.parse("05 Mar", "%d %b", tz="UTC").year in (now.year, datetime.datetime.now(UTC).year)


def test_parse_locale():
    read = horalux.parse("mardi 5 mars 2024 13:05", "%A %#d %B %Y %R", tz="Europe/Paris", locale="fr_FR.UTF-8")
    assert read.isoformat() == "2024-03-05T13:05:00+01:00"


# Errors of reading, as the tool writes them: the caret counts characters, the
# echo's caret line terminal columns.
@pytest.mark.parametrize("text, formats, caret", [
    ("05/Foo/2024", "%d/%b/%Y", 3),
    ("é05/Foo/2024", "é%d/%b/%Y", 4),
    ("日05/Foo/2024", "日%d/%b/%Y", 4),
    ("😀05/Foo/2024", "😀%d/%b/%Y", 4),
    ("Tuesday 2024-03-06", "%A %F", 0),
    ("2024-02-30", "%F", 8),
    ("2024-03-05 junk", ["%F", "%F %T"], 11),
])
def test_parse_errors(text, formats, caret):
    with pytest.raises(horalux.Error) as caught:
        horalux.parse(text, formats, tz="UTC", locale="C.UTF-8")
    error = caught.value
    arguments = [a for f in ([formats] if isinstance(formats, str) else formats) for a in ("-i", f)]
    assert shown_error(error) == tool([*arguments, "-d", text, "%F"])
    assert (error.text, error.caret, error.status) == (text, caret, 1)


def test_parse_error_in_an_input_format():
    with pytest.raises(horalux.Error) as caught:
        horalux.parse("05/Mar/2024", ["%F", "%d/%b/%Y%"], tz="UTC")
    error = caught.value
    assert (error.message, error.text, error.caret, error.status) == \
        ("The input format ends inside a conversion", "%d/%b/%Y%", 8, 2)
    assert str(error) == "The input format ends inside a conversion\n\n%d/%b/%Y%\n        ^"


# ---- Arrays ----

def local_datetimes(values):
    """datetime64 values as naive datetimes (None for NaT), to the microsecond."""
    return [None if numpy.isnat(v) else v.astype("datetime64[us]").astype(datetime.datetime) for v in values]


# A format whose result is longer than 8191 UTF-16 units.
TOO_LONG = "%d{{1023:*}}" * 9
ARRAY_FORMAT = "%F %T.%L %Z %z %j %V"
# The fifth is in the hour that Paris skips; the last two are outside what
# nanoseconds since 1970 hold.
SAMPLE = ["1969-12-31T23:59:59.999", "1970-01-01", "NaT", "2024-03-31T01:30:00.25", "2024-03-31T02:30",
          "2024-10-27T02:30:00.5", "1601-01-10", "9999-12-31T23:59:59.999"]


@pytest.mark.parametrize("unit", ["Y", "M", "W", "D", "h", "m", "s", "ms", "us", "ns", "10ms"])
@pytest.mark.parametrize("zone", ["UTC", "Europe/Paris", "America/St_Johns"])
def test_format_array_as_format(unit, zone):
    values = numpy.array(SAMPLE[:6] if unit == "ns" else SAMPLE, dtype="datetime64[ms]").astype(f"datetime64[{unit}]")
    if zone == "Europe/Paris" and unit not in ("Y", "M", "W", "D"):
        values = numpy.delete(values, 4)
    written = horalux.format_array(values, ARRAY_FORMAT, tz=zone)
    assert written.dtype == object and written.shape == values.shape
    expected = [None if v is None else horalux.format(v, ARRAY_FORMAT, tz=zone) for v in local_datetimes(values)]
    assert list(written) == expected


def test_format_array_instants_before_1970():
    values = numpy.array([-1, -999, -1000, -1001, 0], dtype="datetime64[ms]")
    written = horalux.format_array(pandas.Series(values).dt.tz_localize("UTC"), "%F %T.%L", tz="Asia/Kolkata")
    assert list(written) == ["1970-01-01 05:29:59.999", "1970-01-01 05:29:59.001", "1970-01-01 05:29:59.000",
                             "1970-01-01 05:29:58.999", "1970-01-01 05:30:00.000"]
    # Units finer than nanoseconds hold a few months (ps) or seconds (as) around 1970.
    for unit, text in (("ps", "1970-01-02T03:04:05.678901234567"), ("as", "1970-01-01T00:00:05.678901234567")):
        fine = numpy.array([text, "1969-12-31T23:59:59.9995"], dtype=f"datetime64[{unit}]")
        assert list(horalux.format_array(fine, "%F %T.%L", tz="UTC")) == [text[:23].replace("T", " "),
                                                                          "1969-12-31 23:59:59.999"]


def test_format_array_shapes_and_layouts():
    values = numpy.arange(24, dtype="int64").reshape(4, 6).astype("datetime64[D]")
    written = horalux.format_array(values.T, "%F", tz="UTC")
    assert written.shape == (6, 4) and written[5, 3] == "1970-01-24"
    swapped = numpy.array(["2024-03-05T13:05:09", "NaT"], dtype=">M8[s]")
    assert list(horalux.format_array(swapped, "%F %T", tz="UTC")) == ["2024-03-05 13:05:09", None]
    assert list(horalux.format_array(values[0, ::2], "%F", tz="UTC")) == ["1970-01-01", "1970-01-03", "1970-01-05"]
    assert horalux.format_array(numpy.array([], dtype="datetime64[ns]"), "%F").shape == (0,)


def test_format_array_long_results_across_chunks():
    # Results of various lengths over several chunks, NaT among them.
    values = numpy.array(["2024-03-05T13:05"] * 5000 + ["NaT"] * 3 + ["2024-12-30"] * 5000, dtype="datetime64[s]")
    fmt = "%A{{40:*}} %F %~d"
    written = horalux.format_array(values, fmt, tz="UTC", locale="ar_EG.UTF-8")
    first = horalux.format(datetime.datetime(2024, 3, 5, 13, 5), fmt, tz="UTC", locale="ar_EG.UTF-8")
    last = horalux.format(datetime.datetime(2024, 12, 30), fmt, tz="UTC", locale="ar_EG.UTF-8")
    assert list(written) == [first] * 5000 + [None] * 3 + [last] * 5000
    # Results of 8184 UTF-16 units and 16344 bytes, a few of which fill a chunk.
    fmt = "%d{{1023:😀}}" * 8
    longest = horalux.format_array(values[4990:5010], fmt, tz="UTC")
    first = horalux.format(datetime.date(2024, 3, 5), fmt, tz="UTC")
    last = horalux.format(datetime.date(2024, 12, 30), fmt, tz="UTC")
    assert len(first.encode("utf-8")) == 16344
    assert list(longest) == [first] * 10 + [None] * 3 + [last] * 7


# A naive Series holds local times of tz; an aware one instants, written in tz
# or in its own zone.
def test_format_array_characters_beyond_ascii_anywhere():
    # A result is a str of one byte a character only when all of it is ASCII,
    # wherever the first other character stands.
    values = numpy.array(["2024-03-05", "NaT", "2024-08-15"], dtype="datetime64[D]")
    for before in range(20):
        for character in ("é", "日", "😀"):
            fmt = "x" * before + character + "%F" + "y" * (before % 9)
            expected = [horalux.format(datetime.date(2024, 3, 5), fmt, tz="UTC"), None,
                        horalux.format(datetime.date(2024, 8, 15), fmt, tz="UTC")]
            assert list(horalux.format_array(values, fmt, tz="UTC")) == expected


def test_format_array_in_parts():
    # A large array is cut into parts that threads write at once: the whole is
    # what its slices written alone give, and an error in a later part is raised.
    values = (numpy.arange(-50000, 150000, dtype="int64") * 86400007 + 1234).astype("datetime64[ms]")
    values[::7919] = numpy.datetime64("NaT")
    fmt = "%F %T.%L %a %Z"
    whole = horalux.format_array(values, fmt, tz="UTC")
    slices = [horalux.format_array(values[i:i + 5000], fmt, tz="UTC") for i in range(0, len(values), 5000)]
    assert list(whole) == list(numpy.concatenate(slices))
    values[-3] = numpy.datetime64("1500-01-01")
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(values, fmt, tz="UTC")
    assert caught.value.status == 3
    values[-3] = numpy.datetime64("NaT")
    values[len(values) // 2 + 1] = numpy.datetime64("2024-03-31T02:30")
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(values[len(values) // 2:], fmt, tz="Europe/Paris")
    assert caught.value.message == "No such local time: 2024-03-31 02:30 (the clocks skip it)"


@pytest.mark.parametrize("zone, given, expected", [
    (None, "UTC", ["2024-03-31 01:30:00 +0000", None, "2024-10-27 03:30:00 +0000"]),
    (None, "Europe/Paris", ["2024-03-31 01:30:00 +0100", None, "2024-10-27 03:30:00 +0100"]),
    ("UTC", None, ["2024-03-31 01:30:00 UTC", None, "2024-10-27 03:30:00 UTC"]),
    ("Europe/Paris", None, ["2024-03-31 03:30:00 CEST", None, "2024-10-27 04:30:00 CET"]),
    ("Europe/Paris", "America/St_Johns", ["2024-03-30 23:00:00 NDT", None, "2024-10-27 01:00:00 NDT"]),
    (zoneinfo.ZoneInfo("Asia/Kolkata"), None, ["2024-03-31 07:00:00 IST", None, "2024-10-27 09:00:00 IST"]),
    (datetime.timezone(datetime.timedelta(hours=5, minutes=30)), None,
     ["2024-03-31 07:00:00 +0530", None, "2024-10-27 09:00:00 +0530"]),
])
def test_format_array_series(zone, given, expected):
    values = pandas.Series(pandas.to_datetime(["2024-03-31 01:30", None, "2024-10-27 03:30"]),
                           index=["a", "b", "c"], name="when")
    if zone is not None:
        values = values.dt.tz_localize("UTC").dt.tz_convert(zone)
    fmt = "%F %T %z" if zone is None else "%F %T %Z"
    written = horalux.format_array(values, fmt, tz=given)
    assert isinstance(written, pandas.Series)
    assert list(written.index) == ["a", "b", "c"] and written.name == "when" and written.dtype == object
    assert list(written) == expected
    # Each aware value as an aware datetime says the same.
    if zone is not None:
        assert [horalux.format(v, fmt, tz=given) for v in values.dropna()] == [expected[0], expected[2]]


def test_format_array_refusals():
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(numpy.array(["2024-03-05"], dtype="datetime64[D]"), TOO_LONG, tz="UTC")
    assert caught.value.status == 5
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(numpy.array(["2024-03-05", "1600-12-31"], dtype="datetime64[D]"), "%F", tz="UTC")
    assert caught.value.status == 3 and caught.value.text is None
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(numpy.array(["2024-03-31T02:30"], dtype="datetime64[m]"), "%F %z", tz="Europe/Paris")
    assert caught.value.status == 4
    with pytest.raises(TypeError):
        horalux.format_array(numpy.array([1, 2]), "%F")
    with pytest.raises(TypeError):
        horalux.format_array(numpy.array(["NaT"], dtype="datetime64"), "%F")
    with pytest.raises(OverflowError):
        horalux.format_array(numpy.array([2**62], dtype="datetime64[W]"), "%F")


def test_format_array_threads_and_many_zones():
    # More zones than the module keeps contexts of, written from several threads
    # at once: a context that leaves the cache is still held by the writes that
    # use it.
    zones = ["UTC", "Europe/Paris", "Asia/Kolkata", "America/St_Johns", "Asia/Tokyo", "Europe/London",
             "America/New_York", "Australia/Sydney", "Pacific/Chatham", "Asia/Kathmandu", "Africa/Cairo",
             "America/Sao_Paulo", "Europe/Moscow", "Asia/Tehran", "Pacific/Auckland", "America/Anchorage",
             "Asia/Shanghai", "Europe/Berlin", "America/Los_Angeles", "Atlantic/Azores"]
    values = numpy.arange(0, 10000 * 86400 * 7, 86400 * 7 + 3601, dtype="int64").astype("datetime64[s]")
    series = pandas.Series(values).dt.tz_localize("UTC")
    expected = {zone: list(horalux.format_array(series, "%F %T %Z", tz=zone)) for zone in zones}
    failures = []

    def write(offset):
        for round in range(2):
            for zone in zones[offset:] + zones[:offset]:
                if list(horalux.format_array(series, "%F %T %Z", tz=zone)) != expected[zone]:
                    failures.append(zone)

    threads = [threading.Thread(target=write, args=(i * 5,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


# ---- Errors ----

def test_error_is_a_value_error():
    with pytest.raises(ValueError) as caught:
        horalux.format("2024-02-30", "%F", tz="UTC")
    error = caught.value
    assert isinstance(error, horalux.Error)
    assert shown_error(error) == tool(["-d", "2024-02-30", "%F"])
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), str(copy), copy.caret, copy.status) == (horalux.Error, str(error), error.caret, error.status)


@pytest.mark.parametrize("value, fmt, message, text, caret, status", [
    ("2024-13-01", "%F", "Month must be 1 - 12: 13", None, None, 1),
    ("2024-03-05 x", "%F", "Syntax error (expected the end of the date and time)", "2024-03-05 x", 11, 1),
    ("\u30002024-03-05 x", "%F", "Syntax error (expected the end of the date and time)", "\u30002024-03-05 x", 12, 1),
    ("日本", "%F", "Bad year", "日本", 0, 1),
    (datetime.datetime(1600, 12, 31), "%F", None, None, None, 3),
    (datetime.datetime(2024, 3, 31, 2, 30), "%F %z", None, None, None, 4),
    (datetime.datetime(2024, 3, 5), TOO_LONG, "the result is longer than 8191 UTF-16 units", None, None, 5),
])
def test_errors(value, fmt, message, text, caret, status):
    with pytest.raises(horalux.Error) as caught:
        horalux.format(value, fmt, tz="Europe/Paris", locale="C")
    error = caught.value
    if message is not None:
        assert error.message == message
    assert (error.text, error.caret, error.status) == (text, caret, status)
    if isinstance(value, str):
        assert shown_error(error) == tool(["-d", value, fmt], "Europe/Paris", "C")


@pytest.mark.parametrize("zone, locale_name, status", [
    ("Nowhere/Else", None, 7),
    ("", None, 7),
    # Its instants count leap seconds, which a datetime has not.
    ("right/UTC", None, 7),
    ("UTC", "xx_XX.UTF-8", 8),
])
def test_unknown_zone_or_locale(zone, locale_name, status):
    with pytest.raises(horalux.Error) as caught:
        horalux.format(0, "%F", tz=zone, locale=locale_name)
    assert caught.value.status == status and caught.value.caret is None
    assert str(caught.value) == caught.value.message != ""


@pytest.mark.parametrize("call, exception", [
    (lambda: horalux.format(b"2024-03-05", "%F"), TypeError),
    (lambda: horalux.format(datetime.time(12, 0), "%F"), TypeError),
    (lambda: horalux.format(0, None), TypeError),
    (lambda: horalux.format(0, "%F", tz=3), TypeError),
    (lambda: horalux.format(2**70, "%F"), OverflowError),
    (lambda: horalux.format(float("nan"), "%F"), OverflowError),
    (lambda: horalux.parse("2024", 5), TypeError),
    (lambda: horalux.parse("2024", ["%Y", 5]), TypeError),
    (lambda: horalux.format(0, "%F", tz="UTC\0"), ValueError),
])
def test_refused_arguments(call, exception):
    with pytest.raises(exception):
        call()


def test_version():
    assert horalux.__version__ == tool(["--version"]).split("\n")[0].split()[-1]
