"""Horalux: date-times written and read through the Horalux format language.

The language of the Take Command plug-in @HORALUX and of the horalux tool: the
conversions of strftime and more (ISO week dates, day numbers, Roman numerals,
ordinal suffixes, military zone letters, the locale's names and native digits,
case flags, escapes, padding clauses), to the nanosecond (%f, %#f). Results are
the tool's byte for byte.

    >>> import datetime, horalux
    >>> horalux.format(datetime.datetime(2024, 3, 5, 13, 5), "%A %#?d %B %Y, week %V")
    'Tuesday 5th March 2024, week 10'

format(value, format, tz=None, locale=None)
    A datetime, a date, a datetime64, seconds since 1970 or a date-time text,
    written.
parse(text, input_format, tz=None, locale=None)
    A text read with input formats, as an aware datetime.
format_array(values, format, tz=None, locale=None, ...)
    A NumPy datetime64 array, a pandas Series or DatetimeIndex, written in one
    call.
parse_array(values, input_format, tz=None, locale=None, ...)
    An array, list or pandas Series of texts read into UTC instants in one call.
call(argument, tz=None, locale=None)
    What @HORALUX[argument] gives.
Error
    What the functions raise when a value, a text or a format is refused.

tz names a zone of the time zone database ("Europe/Paris") or a POSIX TZ text,
or is a zone object with a name (zoneinfo.ZoneInfo, a pytz or dateutil zone,
datetime.timezone.utc); locale names an installed locale ("fr_FR.UTF-8"); None
is the process's own (the locale Python's locale.setlocale set for LC_TIME, "C"
until it is called). A context of each zone and locale is made once and kept.
NumPy is needed only by the functions of arrays; `import horalux.pandas` adds
the accessor Series.horalux.
"""
import datetime as _datetime
import sys as _sys

from ._horalux import __version__, call, format, parse
from ._horalux import _fixed_zone, _format_array, _parse_array, _shown

__all__ = ["Error", "call", "format", "format_array", "parse", "parse_array", "__version__"]


class Error(ValueError):
    """A value, a text or a format that Horalux refuses.

    message: the tool's message ("Bad month", "Day must be 1 - 29: 30").
    text: the text the caret stands in (the date-time text, the format, the
        input format or the whole argument of call()), or a column's text at
        fault; else None.
    caret: the index in text, in Python characters, of the character at
        fault (len(text) for its end), or None.
    status: the library's status number (1 a bad text, 2 a bad input format,
        3 a moment outside the calendar or the unit, 4 a local time the zone
        skips, or repeats under ambiguous="raise", 5 a result longer than 8191
        UTF-16 units, 7 an unknown zone, 8 an unknown locale, 9 a text longer
        than 8191 UTF-16 units or not valid).
    row: for format_array and parse_array, the place of the value at fault
        from 0 in the values taken as one flat column; else None.
    label: for a pandas Series or Index, that value's label in its index.

    str(error) is the message as the tool writes it: the message, then the
    text with its controls escaped and a line with a caret under the character
    at fault; a column's error begins with the row (and the label).
    """

    def __init__(self, message, text=None, caret=None, status=0, row=None):
        super().__init__(message, text, caret, status)
        self.message = message
        self.text = text
        self.caret = caret
        self.status = status
        self.row = row
        self.label = None

    def __str__(self):
        where = ""
        if self.row is not None:
            where = f"row {self.row}" + ("" if self.label is None else f" (index {self.label!r})") + ": "
        if self.text is None or (self.caret is None and self.row is None):
            return where + self.message
        return where + self.message + "\n\n" + _shown(self.text, -1 if self.caret is None else self.caret)


def _zone_name(zone):
    """The name the library takes for a zone object: a zoneinfo or pytz zone's
    name, a dateutil zone's name or POSIX TZ text, UTC, or a fixed offset's
    POSIX TZ text; None for dateutil's tzlocal, the process's own zone."""
    if zone is None or isinstance(zone, str):
        return zone
    if not isinstance(zone, _datetime.tzinfo):
        raise TypeError(f"tz must be a str, a zone (a tzinfo) or None, not {type(zone).__name__}")
    if type(zone).__name__ == "tzlocal":
        return None
    for attribute in ("key", "zone", "_s"):
        name = getattr(zone, attribute, None)
        if isinstance(name, str):
            return name
    filename = getattr(zone, "_filename", None)
    if isinstance(filename, str):
        place = filename.rfind("zoneinfo/")
        return filename[place + len("zoneinfo/"):] if place >= 0 else filename
    offset = zone.utcoffset(None)
    if offset is not None:
        name = zone.tzname(None)
        if offset == _datetime.timedelta(0) and name == "UTC":
            return "UTC"
        return _fixed_zone(offset, name)
    raise TypeError(f"the zone {zone!r} has no name; give tz a zone of the time zone database")


def _datetime64_parts(value):
    """A NumPy datetime64 scalar's integer, and its unit as numpy.datetime_data
    gives it."""
    import numpy

    unit, count = numpy.datetime_data(value.dtype)
    return int(value.astype("int64")), unit, count


def _labelled(call, index):
    """call(), with the index label of an Error's row set."""
    try:
        return call()
    except Error as error:
        if error.row is not None and index is not None and error.row < len(index):
            error.label = index[error.row]
        raise


def _write_datetimes(array, format, tz, locale, utc, ambiguous, nonexistent, errors, threads):
    import numpy

    array = numpy.asarray(array)
    if array.dtype.kind != "M":
        raise TypeError(f"format_array() takes datetime64 values, not {array.dtype}")
    unit, count = numpy.datetime_data(array.dtype)
    if unit == "generic":
        raise TypeError("format_array() takes datetime64 values of a unit, not generic ones")
    values = numpy.ascontiguousarray(array, dtype=array.dtype.newbyteorder("=")).reshape(-1).view("int64")
    out = numpy.empty(array.shape, dtype=object)
    _format_array(values, unit, count, out.reshape(-1), format, tz, locale, utc, ambiguous, nonexistent, errors,
                  threads)
    return out


def format_array(values, format, tz=None, locale=None, *, utc=False, ambiguous="earliest", nonexistent="raise",
                 errors="raise", threads=None):
    """Write each value of a NumPy datetime64 array, a pandas Series or a
    DatetimeIndex in one call.

    values is a NumPy array of datetime64 of any unit, whose values are local
    times in tz (as naive datetimes are), or with utc=True instants (UTC, as
    parse_array gives them); or a pandas Series or DatetimeIndex of
    datetimes: a naive one holds local times in tz, an aware one instants,
    written in tz when tz is given, else in its own zone.

    A local time that tz repeats (the hour when the clocks go back) is taken as
    ambiguous says: "earliest" (Python's fold=0), "latest" (fold=1), "NaT"
    (None), or "raise"; one it skips as nonexistent says: "raise", "NaT",
    "shift_forward" (the first instant after the skip) or "shift_backward"
    (the last before it, in the values' unit). A format that writes nothing of
    the zone writes every local time as it stands.

    Returns a NumPy object array of str of the same shape (for a Series, a
    Series of str with the same index and name; for a DatetimeIndex, an Index),
    None where a value is NaT. errors="raise" raises horalux.Error, its row the
    place of the first value that cannot be written (outside the years 1601 to
    9999, a local time refused, a result longer than 8191 UTF-16 units), or
    OverflowError for a value beyond int64 seconds; errors="coerce" gives None
    for such a value. The core writes without the GIL, a chunk at a time, with
    `threads` threads (default: the processors this process may run on).
    """
    options = (ambiguous, nonexistent, errors, threads)
    pandas = _sys.modules.get("pandas")
    if pandas is not None and isinstance(values, (pandas.Series, pandas.Index)):
        if not pandas.api.types.is_datetime64_any_dtype(values.dtype):
            raise TypeError(f"format_array() takes a Series or an Index of datetimes, not of {values.dtype}")
        zone = getattr(values.dtype, "tz", None)
        if zone is None:
            array, instants = values.to_numpy(), utc
        else:
            # .values holds an aware column's instants in UTC.
            array, instants, tz = values.values, True, zone if tz is None else tz
        written = _labelled(lambda: _write_datetimes(array, format, tz, locale, instants, *options), values.index
                            if isinstance(values, pandas.Series) else values)
        if isinstance(values, pandas.Index):
            return pandas.Index(written, name=values.name, dtype=object)
        return pandas.Series(written, index=values.index, name=values.name, dtype=object, copy=False)
    return _write_datetimes(values, format, tz, locale, utc, *options)


def parse_array(values, input_format, tz=None, locale=None, errors="raise", reference=None, unit="ns", *,
                threads=None):
    """Read each text of a NumPy array of str or object, a list, or a pandas
    Series or Index of texts in one call.

    input_format is an input format, or a list of them of which the first that
    reads a whole text wins (as the tool's -i). A text without an offset is a
    local time of tz (None: the process's zone). Fields a text leaves out come
    from the reference (a datetime, default now, taken once for the call): a
    date from its local date in tz, a month and a day without a year the latest
    year at or before it.

    Returns the UTC instants as a NumPy array of datetime64[unit] of the same
    shape, unit "ns" (the years 1677 to 2262), "us", "ms" or "s" (the
    language's years 1601 to 9999), NaT for None, NaN and pandas' NA; a Series
    comes back as a Series with its index and name, aware in tz (UTC when tz is
    None), an Index as a DatetimeIndex. errors="raise" raises horalux.Error for
    the first text that does not read, or whose instant the unit cannot hold,
    its row the text's place (and its label, for a Series) and its text and
    caret those of the fault; errors="coerce" gives NaT for such a text. The
    core reads without the GIL, a chunk at a time, with `threads` threads
    (default: the processors this process may run on).
    """
    import numpy

    pandas = _sys.modules.get("pandas")
    column = pandas is not None and isinstance(values, (pandas.Series, pandas.Index))
    if column:
        if tz is not None:
            pandas.Timestamp(0, tz="UTC").tz_convert(tz)  # a zone pandas cannot take fails before the reading
        texts = values.to_numpy(dtype=object)
    elif isinstance(values, numpy.ndarray):
        texts = values
    else:
        texts = numpy.array(values, dtype=object)
    if texts.dtype.kind not in "UO":
        raise TypeError(f"parse_array() reads str values, not {texts.dtype}")
    flat = numpy.ascontiguousarray(texts, dtype=texts.dtype.newbyteorder("=")).reshape(-1)
    out = numpy.empty(flat.shape, dtype="int64")
    missing = pandas.NA if pandas is not None else None
    _labelled(lambda: _parse_array(flat, out, input_format, tz, locale, errors, reference, unit, threads, missing),
              values.index if column and isinstance(values, pandas.Series) else values if column else None)
    instants = out.reshape(texts.shape).view(f"datetime64[{unit}]")
    if not column:
        return instants
    if isinstance(values, pandas.Index):
        read = pandas.DatetimeIndex(instants, name=values.name).tz_localize("UTC")
    else:
        read = pandas.Series(instants, index=values.index, name=values.name, copy=False).dt.tz_localize("UTC")
    if tz is None:
        return read
    return read.tz_convert(tz) if isinstance(read, pandas.Index) else read.dt.tz_convert(tz)
