"""Columns: format_array and parse_array held to format and parse value by value,
in units, zones, the times zones repeat and skip under each policy, and errors
with their rows; the threads, Ctrl-C, references and zone objects.

Run by ctest (python_module) with PYTHONPATH at the build's package, HORALUX_TOOL
the native tool and LOCPATH the build's compiled locales.
"""
import datetime
import signal
import subprocess
import sys
import textwrap
import time
import zoneinfo

import dateutil.tz
import numpy
import pandas
import pytest
import pytz

import horalux
import horalux.pandas  # noqa: F401, the accessor

UTC = datetime.timezone.utc
NS = numpy.timedelta64(1, "ns")

# ---- format_array of naive values, held to format() of each ----

# Zones and, for each, naive times: a plain one, one in a skip (with the UTC
# instant the skip ends at) and one in a repeat, to the nanosecond.
ZONES = {
    "Europe/Paris": ("2024-07-01T12:00:00.123456789", "2024-03-31T02:30:00.5", "2024-03-31T01:00",
                     "2024-10-27T02:30:00.000000001"),
    "America/New_York": ("2024-01-15T23:59:59.999999999", "2024-03-10T02:00", "2024-03-10T07:00",
                         "2024-11-03T01:59:59"),
    "Australia/Lord_Howe": ("2024-06-01T00:00", "2024-10-06T02:15", "2024-10-05T15:30",
                            "2024-04-07T01:45"),
    "UTC": ("1601-01-01T00:00", None, None, None),
}
ZONE_FORMAT = "%F %T.%#f %z %Z"


def naive(text):
    return pandas.Timestamp(text)


def expected_text(value, zone, kind, policy, skip_end, unit):
    """What format() writes for one naive value under the policy: the occurrence
    a fold names, the end of a skip or the instant before it, or None."""
    if kind == "repeat":
        if policy == "NaT":
            return None
        return horalux.format(value.replace(fold=1 if policy == "latest" else 0), ZONE_FORMAT, tz=zone)
    if kind == "skip":
        if policy == "NaT":
            return None
        end = pandas.Timestamp(skip_end, tz="UTC")
        if policy == "shift_backward":
            end -= numpy.timedelta64(1, unit)
        return horalux.format(end, ZONE_FORMAT, tz=zone)
    return horalux.format(value, ZONE_FORMAT, tz=zone)


@pytest.mark.parametrize("zone", [z for z in ZONES if ZONES[z][1]])
@pytest.mark.parametrize("ambiguous, nonexistent", [
    ("earliest", "shift_forward"), ("latest", "shift_backward"), ("NaT", "NaT"), ("earliest", "NaT"),
])
@pytest.mark.parametrize("unit", ["ns", "us", "s"])
def test_repeats_and_skips_under_each_policy(zone, ambiguous, nonexistent, unit):
    plain, skipped, skip_end, repeated = ZONES[zone]
    texts = [plain, skipped, "NaT", repeated]
    values = numpy.array(texts, dtype="datetime64[ns]").astype(f"datetime64[{unit}]")
    written = horalux.format_array(values, ZONE_FORMAT, tz=zone, ambiguous=ambiguous, nonexistent=nonexistent)
    kinds = ["plain", "skip", None, "repeat"]
    expected = [None if kind is None else
                expected_text(naive(v), zone, kind, ambiguous if kind == "repeat" else nonexistent, skip_end, unit)
                for v, kind in zip(values, kinds)]
    assert list(written) == expected


@pytest.mark.parametrize("zone", [z for z in ZONES if ZONES[z][1]])
def test_refused_repeats_and_skips_name_their_row(zone):
    plain, skipped, _, repeated = ZONES[zone]
    values = numpy.array([plain, "NaT", repeated, skipped], dtype="datetime64[ns]")
    # A skipped time is refused by default, with format()'s own error.
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(values, ZONE_FORMAT, tz=zone)
    with pytest.raises(horalux.Error) as alone:
        horalux.format(naive(skipped), ZONE_FORMAT, tz=zone)
    assert (caught.value.row, caught.value.status, caught.value.message) == (3, 4, alone.value.message)
    # A repeated one, under ambiguous="raise".
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(values, ZONE_FORMAT, tz=zone, ambiguous="raise", nonexistent="NaT")
    assert (caught.value.row, caught.value.status) == (2, 4)
    assert str(caught.value).startswith("row 2: Ambiguous local time: ")
    # Coerced, each refused value is None and the rest are written.
    written = horalux.format_array(values, ZONE_FORMAT, tz=zone, ambiguous="raise", errors="coerce")
    assert list(written) == [horalux.format(naive(plain), ZONE_FORMAT, tz=zone), None, None, None]


def test_a_format_of_nothing_of_the_zone_writes_every_local_time():
    # Whatever the zone and the policies, the local time as it stands.
    values = numpy.array(["2024-03-31T02:30:00.25", "2024-10-27T02:30", "NaT"], dtype="datetime64[ms]")
    for zone in ("Europe/Paris", None):
        for nonexistent in ("raise", "NaT", "shift_forward"):
            written = horalux.format_array(values, "%F %T.%L %A", tz=zone, nonexistent=nonexistent,
                                           ambiguous="raise")
            assert list(written) == ["2024-03-31 02:30:00.250 Sunday", "2024-10-27 02:30:00.000 Sunday", None]


def test_fold_as_python_means_it():
    # 01:30 comes twice in New York on 3 November 2024: fold=1 is the second, EST.
    for fold, expected in ((0, "2024-11-03 01:30:00 EDT -0400"), (1, "2024-11-03 01:30:00 EST -0500")):
        value = datetime.datetime(2024, 11, 3, 1, 30, fold=fold)
        assert horalux.format(value, "%F %T %Z %z", tz="America/New_York") == expected
        aware = value.replace(tzinfo=zoneinfo.ZoneInfo("America/New_York"))
        assert horalux.format(aware, "%F %T %Z %z") == expected
        assert horalux.format(aware, "%F %T %Z %z", tz="America/New_York") == expected


# ---- Units, NaT and instants ----

INSTANTS = ["1970-01-01T00:00:00.000000001", "1969-12-31T23:59:59.999999999", "NaT",
            "2024-03-05T12:45:00.123456789", "2262-04-11T23:47:16.854775807", "1677-09-21T00:12:43.145224193"]


@pytest.mark.parametrize("unit", ["ns", "us", "ms", "s", "m", "D", "10ms", "ps"])
@pytest.mark.parametrize("zone", ["UTC", "Asia/Kolkata", zoneinfo.ZoneInfo("America/St_Johns")])
def test_instants_written_as_format_writes_each(unit, zone):
    values = numpy.array(INSTANTS, dtype="datetime64[ns]")
    if unit == "ps":
        values = values[:3]  # picoseconds since 1970 reach a few months
    values = values.astype(f"datetime64[{unit}]")
    fmt = "%F %T.%#f %z %s%L"
    written = horalux.format_array(values, fmt, tz=zone, utc=True)
    aware = pandas.Series(values.astype("datetime64[ns]")).dt.tz_localize("UTC")
    assert list(written) == [None if pandas.isna(v) else horalux.format(v, fmt, tz=zone) for v in aware]
    # The same as a Series, an aware DatetimeIndex and a DataFrame's column,
    # each with its index.
    series = pandas.Series(aware.values, index=[f"r{i}" for i in range(len(values))], name="t").dt.tz_localize("UTC")
    assert horalux.format_array(series, fmt, tz=zone).to_dict() == dict(zip(series.index, written))
    index = pandas.DatetimeIndex(series, name="t")
    assert list(horalux.format_array(index, fmt, tz=zone)) == list(written)
    assert horalux.format_array(index, fmt, tz=zone).name == "t"
    frame = pandas.DataFrame({"t": series, "n": range(len(series))})
    assert horalux.format_array(frame["t"], fmt, tz=zone).to_dict() == dict(zip(series.index, written))
    assert frame["t"].horalux.format(fmt, tz=zone).to_dict() == dict(zip(series.index, written))


def same_instants(read, expected):
    """Whether two columns hold the same instants, NaT where the other has NaT."""
    as_integers = [numpy.asarray(a, dtype="datetime64[ns]").view("int64") for a in (read, expected)]
    return numpy.array_equal(*as_integers)


def test_nanoseconds_written_and_read_back():
    fmt = "%F %T.%#f"
    texts = ["2024-03-05 13:05:09.123456789", "1969-12-31 23:59:59.000000001", None]
    extremes = ["2262-04-11 23:47:16.854775807", "1677-09-21 00:12:43.145224193"]
    for zone, column in (("UTC", texts + extremes), (pytz.timezone("Asia/Kolkata"), texts),
                         ("Europe/Paris", texts)):
        instants = horalux.parse_array(column, fmt, tz=zone)
        assert list(horalux.format_array(instants, fmt, tz=zone, utc=True)) == column
    # %f writes the microseconds, and reads six digits back.
    values = numpy.array(["2024-03-05T13:05:09.123456789"], dtype="datetime64[ns]")
    assert list(horalux.format_array(values, "%T.%f|%T.%#f|%s%f|%s%#f", tz="UTC")) == [
        "13:05:09.123456|13:05:09.123456789|1709643909123456|1709643909123456789"]
    read = horalux.parse_array(["13:05:09.123456"], "%T.%f", tz="UTC", reference=datetime.datetime(2024, 3, 5))
    assert read[0] == numpy.datetime64("2024-03-05T13:05:09.123456")


# ---- parse_array, held to parse() of each ----

READINGS = [
    # (input formats, texts, zone)
    ("%d/%b/%Y:%H:%M:%S %z", ["05/Mar/2024:13:05:09 +0100", "31/Dec/1999:23:59:59 -1130", None,
                              "29/Feb/2024:00:00:00 +0000"], "UTC"),
    ("%Y-%m-%d %H:%M:%S", ["2024-03-05 13:05:09", "2024-10-27 02:30:00", float("nan"), "1970-01-01 00:00:00",
                           " 2024-03-05 13:05:09 "], "Europe/Paris"),
    (["%Y-%m-%dT%H:%M:%S%z", "%d.%m.%Y %H:%M", "%s"], ["2024-03-05T13:05:09+0530", "05.03.2024 13:05",
                                                       "1709643909", "2024-03-05T13:05:09Z"], "America/St_Johns"),
    ("%A %?d %B %OY", ["Tuesday 5th March MMXXIV", pandas.NA], zoneinfo.ZoneInfo("Asia/Kolkata")),
]


def parsed(text, formats, zone):
    """parse()'s instant of a text, as datetime64[ns], or NaT for a missing one."""
    if not isinstance(text, str):
        return numpy.datetime64("NaT", "ns")
    read = horalux.parse(text, formats, tz=zone).astimezone(UTC).replace(tzinfo=None)
    return numpy.datetime64(read, "ns")


@pytest.mark.parametrize("formats, texts, zone", READINGS)
@pytest.mark.parametrize("kind", ["list", "object", "str", "series"])
def test_parse_array_reads_as_parse_reads_each(formats, texts, zone, kind):
    expected = numpy.array([parsed(t, formats, zone) for t in texts], dtype="datetime64[ns]")
    if kind == "list":
        values = texts
    elif kind == "object":
        values = numpy.array(texts, dtype=object)
    elif kind == "str":
        values = numpy.array([t for t in texts if isinstance(t, str)])
        expected = expected[[isinstance(t, str) for t in texts]]
    else:
        values = pandas.Series(texts, index=[10 * i for i in range(len(texts))], name="when")
    read = horalux.parse_array(values, formats, tz=zone)
    if kind == "series":
        assert isinstance(read, pandas.Series) and read.name == "when"
        assert list(read.index) == list(values.index)
        assert str(read.dt.tz) == str(zone)
        assert same_instants(read.dt.tz_convert(None).to_numpy(), expected)
        assert read.equals(values.horalux.parse(formats, tz=zone))
        return
    assert read.dtype == numpy.dtype("datetime64[ns]")
    assert same_instants(read, expected)


@pytest.mark.parametrize("unit", ["s", "ms", "us", "ns"])
def test_units_of_a_reading(unit):
    texts = ["2024-03-05 13:05:09.987654321", "1969-12-31 23:59:59.5", "1601-01-01 00:00:00",
             "9999-12-31 23:59:59.999999999"]
    fmt = ["%F %T.%#f", "%F %T"]
    near = numpy.array([t.replace(" ", "T") for t in texts[:2]], dtype="datetime64[ns]").astype(f"datetime64[{unit}]")
    if unit == "ns":
        # Nanoseconds since 1970 reach 1677 to 2262: the others are refused, or NaT.
        with pytest.raises(horalux.Error) as caught:
            horalux.parse_array(texts, fmt, tz="UTC", unit=unit)
        assert (caught.value.row, caught.value.status, caught.value.text) == (2, 3, texts[2])
        read = horalux.parse_array(texts, fmt, tz="UTC", unit=unit, errors="coerce")
        assert same_instants(read, numpy.concatenate([near, numpy.array(["NaT", "NaT"], dtype="datetime64[ns]")]))
        return
    read = horalux.parse_array(texts, fmt, tz="UTC", unit=unit)
    assert read.dtype == numpy.dtype(f"datetime64[{unit}]")
    # Rounded down, as NumPy's units are.
    assert list(read[:2]) == list(near)
    assert read[2] == numpy.datetime64("1601-01-01", unit)
    assert read[3] == numpy.datetime64("9999-12-31T23:59:59.999999", "us").astype(f"datetime64[{unit}]")


def test_parse_errors_name_their_row_and_text():
    texts = pandas.Series(["05/Mar/2024:13:05:09 +0100", None, "05/Foo/2024:13:05:09 +0100", "junk"],
                          index=["a", "b", "c", "d"])
    fmt = "%d/%b/%Y:%H:%M:%S %z"
    with pytest.raises(horalux.Error) as caught:
        horalux.parse_array(texts, fmt)
    error = caught.value
    with pytest.raises(horalux.Error) as alone:
        horalux.parse(texts["c"], fmt)
    assert (error.row, error.label, error.text, error.caret, error.status) == (2, "c", texts["c"], 3, 1)
    assert str(error) == "row 2 (index 'c'): " + str(alone.value)
    read = horalux.parse_array(texts, fmt, errors="coerce")
    assert read.isna().tolist() == [False, True, True, True]
    # A bad input format is refused before any text, its caret in it.
    with pytest.raises(horalux.Error) as caught:
        horalux.parse_array(texts, ["%F", "%d/%b/%Y%"])
    assert (caught.value.row, caught.value.text, caught.value.caret, caught.value.status) == \
        (None, "%d/%b/%Y%", 8, 2)
    # Texts a reading cannot take, and values that are no texts.
    for values, row in ((numpy.array(["2024", "20\x0024"]), 1), (["2024", "x" * 9000], 1),
                        (numpy.array(["2024", "\udc80"], dtype=object), 1)):
        with pytest.raises(horalux.Error) as caught:
            horalux.parse_array(values, "%Y", tz="UTC")
        assert caught.value.row == row and caught.value.status == 9
    with pytest.raises(TypeError):
        horalux.parse_array(["2024", 2024], "%Y")
    with pytest.raises(TypeError):
        horalux.parse_array(numpy.array([b"2024"]), "%Y")


def test_format_errors_name_their_row():
    values = pandas.Series(numpy.array(["2024-03-05", "NaT", "2024-03-31T02:30", "2024-03-06"], dtype="datetime64[s]"),
                           index=list("wxyz"))
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(values, "%F %Z", tz="Europe/Paris")
    with pytest.raises(horalux.Error) as alone:
        horalux.format(datetime.datetime(2024, 3, 31, 2, 30), "%F %Z", tz="Europe/Paris")
    assert (caught.value.row, caught.value.label, caught.value.status) == (2, "y", 4)
    assert caught.value.message == alone.value.message
    assert str(caught.value) == "row 2 (index 'y'): " + alone.value.message
    assert list(horalux.format_array(values, "%F %H", tz="Europe/Paris", errors="coerce")) == \
        ["2024-03-05 00", None, "2024-03-31 02", "2024-03-06 00"]
    outside = numpy.array(["2024-03-05", "NaT", "1600-12-31"], dtype="datetime64[D]")
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(outside, "%F %Z", tz="UTC")
    assert (caught.value.row, caught.value.status) == (2, 3)
    assert list(horalux.format_array(outside, "%F", tz="UTC", errors="coerce")) == ["2024-03-05", None, None]
    too_long = "%d{{1023:*}}" * 9
    assert list(horalux.format_array(values, too_long + "%", tz="UTC", errors="coerce")) == [None] * 4
    with pytest.raises(horalux.Error) as caught:
        horalux.format_array(values.to_numpy(), too_long, tz="UTC")
    assert (caught.value.row, caught.value.status) == (0, 5)
    with pytest.raises(OverflowError):
        horalux.format_array(numpy.array(["NaT", 2**62], dtype="datetime64[W]"), "%F")
    assert list(horalux.format_array(numpy.array([2**62, 0], dtype="datetime64[W]"), "%F", errors="coerce")) == \
        [None, "1970-01-01"]
    for option, value in (("ambiguous", "first"), ("nonexistent", "earliest"), ("errors", "ignore")):
        with pytest.raises(ValueError):
            horalux.format_array(values, "%F", **{option: value})


# ---- References, threads, zones and scalars ----

def test_a_reference_gives_what_a_text_leaves_out():
    texts = ["Dec 31 23:59:59", "Jan  5 09:00:00", "Mar  5 13:05:09"]
    fmt = "%b %e %T"
    reference = datetime.datetime(2025, 1, 5, 10, 0, tzinfo=UTC)
    read = horalux.parse_array(texts, fmt, tz="UTC", reference=reference)
    assert [str(v) for v in read] == ["2024-12-31T23:59:59.000000000", "2025-01-05T09:00:00.000000000",
                                      "2024-03-05T13:05:09.000000000"]
    # A naive reference is a local time of tz; without one, now, for every text alike.
    local = horalux.parse_array(texts, fmt, tz="Asia/Kolkata", reference=datetime.datetime(2025, 1, 5, 10, 0))
    assert str(local[1]) == "2025-01-05T03:30:00.000000000"
    with pytest.raises(TypeError):
        horalux.parse_array(["2024-03-05"], "%F", reference="2025-01-05")
    now = horalux.parse_array(["01 Jan", "31 Dec"], "%d %b", tz="UTC")
    assert max(now) <= numpy.datetime64("now") and now[0].astype("datetime64[Y]") == numpy.datetime64("now", "Y")


def test_threads_give_what_one_gives():
    generator = numpy.random.default_rng(20240305)
    values = generator.integers(-10**17, 10**18, 300_000).astype("datetime64[ns]")
    values[::997] = numpy.datetime64("NaT")
    fmt = "%d/%b/%Y:%H:%M:%S.%#f %z"
    one = horalux.format_array(values, fmt, tz="Europe/Paris", utc=True, threads=1)
    for threads in (2, 5):
        assert list(horalux.format_array(values, fmt, tz="Europe/Paris", utc=True, threads=threads)) == list(one)
        read = horalux.parse_array(one, fmt, tz="UTC", threads=threads)
        assert same_instants(read, values)
    # The first failing row is raised whatever the threads, the later ones untold.
    bad = one.copy()
    bad[200_001] = "junk"
    bad[250_000] = "junk too"
    for threads in (1, 3):
        with pytest.raises(horalux.Error) as caught:
            horalux.parse_array(bad, fmt, threads=threads)
        assert caught.value.row == 200_001
    with pytest.raises(ValueError):
        horalux.parse_array(bad, fmt, threads=0)


def test_no_reference_is_kept():
    # Each value's str is the result's own; None and 0 are no more referenced after.
    values = numpy.array(["2024-03-05", "NaT"] * 5000, dtype="datetime64[D]")
    for _ in range(2):
        horalux.format_array(values, "%F", tz="UTC")
    before = sys.getrefcount(0), sys.getrefcount(None)
    for _ in range(3):
        written = horalux.format_array(values, "%F", tz="UTC")
        horalux.parse_array(written, "%F", tz="UTC", errors="coerce")
        del written
    assert (sys.getrefcount(0), sys.getrefcount(None)) == before
    written = horalux.format_array(values, "%F", tz="UTC")
    references = sys.getrefcount(written[0])
    assert references == 2


@pytest.mark.parametrize("zone, name", [
    (zoneinfo.ZoneInfo("Europe/Paris"), "Europe/Paris"),
    (pytz.timezone("Europe/Paris"), "Europe/Paris"),
    (dateutil.tz.gettz("Europe/Paris"), "Europe/Paris"),
    (dateutil.tz.tzstr("CET-1CEST,M3.5.0,M10.5.0/3"), "Europe/Paris"),
    (datetime.timezone.utc, "UTC"),
    (pytz.utc, "UTC"),
    (dateutil.tz.tzutc(), "UTC"),
    (datetime.timezone(datetime.timedelta(hours=5, minutes=30), "IST"), "Asia/Kolkata"),
])
def test_zone_objects(zone, name):
    values = numpy.array(["2024-03-31T00:30", "2024-07-01T12:00"], dtype="datetime64[m]")
    fmt = "%F %T %z"
    assert list(horalux.format_array(values, fmt, tz=zone, utc=True)) == \
        list(horalux.format_array(values, fmt, tz=name, utc=True))
    assert horalux.format(1709643909, fmt, tz=zone) == horalux.format(1709643909, fmt, tz=name)
    assert list(horalux.parse_array(["2024-07-01 12:00"], "%F %R", tz=zone)) == \
        list(horalux.parse_array(["2024-07-01 12:00"], "%F %R", tz=name))
    with pytest.raises(TypeError):
        horalux.format(0, "%F", tz=3)


@pytest.mark.parametrize("value, expected", [
    (numpy.datetime64("2024-03-05T13:05:09.123456789"), "2024-03-05 13:05:09.123456789 CET"),
    (numpy.datetime64("2024-03-05", "D"), "2024-03-05 00:00:00.000000000 CET"),
    (numpy.int64(1709643909), "2024-03-05 14:05:09.000000000 CET"),
    (numpy.int32(0), "1970-01-01 01:00:00.000000000 CET"),
    (numpy.float64(1709643909.25), "2024-03-05 14:05:09.250000000 CET"),
    (pandas.Timestamp("2024-03-05T13:05:09.123456789"), "2024-03-05 13:05:09.123456789 CET"),
    (pandas.Timestamp("2024-03-05T13:05:09.123456789", tz="UTC"), "2024-03-05 14:05:09.123456789 CET"),
])
def test_numpy_and_pandas_scalars(value, expected):
    assert horalux.format(value, "%F %T.%#f %Z", tz="Europe/Paris") == expected


@pytest.mark.parametrize("value", [numpy.datetime64("NaT"), pandas.NaT, True])
def test_scalars_that_name_no_moment(value):
    with pytest.raises((ValueError, TypeError)):
        horalux.format(value, "%F")


# ---- Ctrl-C ----

# A call that takes many seconds unless interrupted: every value is refused
# after long work, and given None or NaT.
LONG_CALLS = {
    "format_array": """
        values = numpy.zeros(3_000_000, dtype="datetime64[s]")
        call = lambda: horalux.format_array(values, "%d{{1023:*}}" * 9, tz="UTC", errors="coerce", threads=2)
    """,
    "parse_array": """
        values = numpy.full(3_000_000, "2024-03-05 13:05:09 and more", dtype=object)
        call = lambda: horalux.parse_array(values, ["%F %T"] * 100, tz="UTC", errors="coerce", threads=2)
    """,
}


@pytest.mark.parametrize("function", sorted(LONG_CALLS))
def test_ctrl_c_stops_a_long_call(function):
    script = textwrap.dedent(LONG_CALLS[function]) + textwrap.dedent("""
        print("calling", flush=True)
        start = time.monotonic()
        try:
            call()
            print("finished", time.monotonic() - start, flush=True)
        except KeyboardInterrupt:
            print("interrupted", time.monotonic() - start, flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", "import time, numpy, horalux\n" + script],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "calling\n"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        sent = time.monotonic()
        outcome = child.stdout.readline().split()
        waited = time.monotonic() - sent
    finally:
        child.kill()
        child.wait()
    assert outcome[0] == "interrupted", f"the call ended before Ctrl-C, after {outcome[1]} s: make it longer"
    # Not a measure of speed: a chunk's work, not the whole call's many seconds.
    assert waited < 3, waited
