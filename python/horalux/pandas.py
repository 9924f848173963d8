"""The accessor Series.horalux, which `import horalux.pandas` registers, the way
pandas extensions offer themselves:

    >>> import pandas, horalux.pandas
    >>> times = pandas.Series(["05/Mar/2024:13:45:00 +0100"]).horalux.parse("%d/%b/%Y:%H:%M:%S %z")
    >>> times.horalux.format("%A %H:%M", tz="Europe/Paris")[0]
    'Tuesday 13:45'
"""
import pandas as _pandas

import horalux as _horalux

__all__ = ["SeriesAccessor"]


@_pandas.api.extensions.register_series_accessor("horalux")
class SeriesAccessor:
    """Series.horalux: format_array and parse_array of the Series, which keep
    its index and name."""

    def __init__(self, series):
        self._series = series

    def format(self, format, tz=None, locale=None, **options):
        """horalux.format_array(series, format, tz, locale, **options): a Series of str."""
        return _horalux.format_array(self._series, format, tz, locale, **options)

    def parse(self, input_format, tz=None, locale=None, **options):
        """horalux.parse_array(series, input_format, tz, locale, **options): a Series of
        datetimes, aware in tz (UTC when tz is None)."""
        return _horalux.parse_array(self._series, input_format, tz, locale, **options)
