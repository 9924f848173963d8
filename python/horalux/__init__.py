"""Horalux: date-times written and read through the Horalux format language.

The language of the Take Command plug-in @HORALUX and of the horalux tool: the
conversions of strftime and more (ISO week dates, day numbers, Roman numerals,
ordinal suffixes, military zone letters, the locale's names and native digits,
case flags, escapes, padding clauses). Results are the tool's byte for byte.

    >>> import datetime, horalux
    >>> horalux.format(datetime.datetime(2024, 3, 5, 13, 5), "%A %#?d %B %Y, week %V")
    'Tuesday 5th March 2024, week 10'

format(value, format, tz=None, locale=None)
    A datetime, a date, seconds since 1970 or a date-time text, written.
parse(text, input_format, tz=None, locale=None)
    A text read with input formats, as an aware datetime.
format_array(values, format, tz=None, locale=None)
    A NumPy datetime64 array or a pandas Series, written in one call.
call(argument, tz=None, locale=None)
    What @HORALUX[argument] gives.
Error
    What the functions raise when a value, a text or a format is refused.

tz names a zone of the time zone database ("Europe/Paris") or a POSIX TZ text,
locale an installed locale ("fr_FR.UTF-8"); None is the process's own (the
locale Python's locale.setlocale set for LC_TIME, "C" until it is called). A
context of each zone and locale is made once and kept.
"""
import sys as _sys

from ._horalux import __version__, call, format, parse
from ._horalux import format_array as _format_array
from ._horalux import _fixed_zone, _shown

__all__ = ["Error", "call", "format", "format_array", "parse", "__version__"]


class Error(ValueError):
    """A value, a text or a format that Horalux refuses.

    message: the tool's message ("Bad month", "Day must be 1 - 29: 30").
    text: the text the caret stands in (the date-time text, the format, the
        input format or the whole argument of call()), or None.
    caret: the index in text, in Python characters, of the character at
        fault (len(text) for its end), or None.
    status: the library's status number (1 a bad text, 2 a bad input format,
        3 a moment outside the calendar, 4 a local time the zone skips, 5 a
        result longer than 8191 UTF-16 units, 7 an unknown zone, 8 an unknown
        locale, 9 a text longer than 8191 UTF-16 units).

    str(error) is the message as the tool writes it: the message, then the
    text with its controls escaped and a line with a caret under the character
    at fault.
    """

    def __init__(self, message, text=None, caret=None, status=0):
        super().__init__(message, text, caret, status)
        self.message = message
        self.text = text
        self.caret = caret
        self.status = status

    def __str__(self):
        if self.text is None or self.caret is None:
            return self.message
        return self.message + "\n\n" + _shown(self.text, self.caret)


def _zone_name(zone):
    """The name the library takes for a pandas Series' zone: a zoneinfo or pytz
    zone's name, or a fixed offset's POSIX TZ text."""
    name = getattr(zone, "key", None) or getattr(zone, "zone", None)
    if isinstance(name, str):
        return name
    offset = zone.utcoffset(None)
    if offset is not None:
        return _fixed_zone(offset, zone.tzname(None))
    raise TypeError(f"the zone {zone!r} has no name; give format_array() a tz")


def format_array(values, format, tz=None, locale=None):
    """Write each value of a NumPy datetime64 array or a pandas Series in one call.

    values is a NumPy array of datetime64 of any unit, whose values are local
    times in tz (as naive datetimes are), or a pandas Series of datetimes: a
    naive one holds local times in tz, an aware one instants, written in tz
    when tz is given, else in the Series' own zone.

    Returns a NumPy object array of str of the same shape (for a Series, a
    Series of str with the same index and name), None where a value is NaT.
    The core writes without the GIL, a chunk of values at a time; a large
    array is cut into parts that as many threads as the machine has
    processors write at once. Raises horalux.Error for a value outside the
    years 1601 to 9999, a local time that tz skips, or a result longer than
    8191 UTF-16 units.
    """
    pandas = _sys.modules.get("pandas")
    if pandas is not None and isinstance(values, pandas.Series):
        zone = values.dt.tz
        if zone is None:
            written = _format_array(values.values, format, tz, locale)
        else:
            # .values holds an aware Series' instants in UTC.
            written = _format_array(values.values, format, _zone_name(zone) if tz is None else tz, locale,
                                    instants=True)
        return pandas.Series(written, index=values.index, name=values.name, dtype=object, copy=False)
    return _format_array(values, format, tz, locale)

