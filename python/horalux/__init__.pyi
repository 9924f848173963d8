import datetime
from typing import Any, Literal, Optional, Sequence, Union, overload

import numpy
import numpy.typing

__version__: str

_Zone = Union[str, datetime.tzinfo, None]
_InputFormats = Union[str, Sequence[str]]

class Error(ValueError):
    message: str
    text: Optional[str]
    caret: Optional[int]
    status: int
    row: Optional[int]
    label: Any
    def __init__(self, message: str, text: Optional[str] = ..., caret: Optional[int] = ..., status: int = ...,
                 row: Optional[int] = ...) -> None: ...

def format(
    value: Union[datetime.datetime, datetime.date, numpy.datetime64, int, float, str],
    format: str,
    tz: _Zone = ...,
    locale: Optional[str] = ...,
) -> str: ...
def parse(
    text: str,
    input_format: Union[str, Sequence[str], None],
    tz: _Zone = ...,
    locale: Optional[str] = ...,
) -> datetime.datetime: ...
def call(argument: str, /, tz: _Zone = ..., locale: Optional[str] = ...) -> str: ...

@overload
def format_array(
    values: numpy.typing.NDArray[numpy.datetime64],
    format: str,
    tz: _Zone = ...,
    locale: Optional[str] = ...,
    *,
    utc: bool = ...,
    ambiguous: Literal["earliest", "latest", "raise", "NaT"] = ...,
    nonexistent: Literal["raise", "NaT", "shift_forward", "shift_backward"] = ...,
    errors: Literal["raise", "coerce"] = ...,
    threads: Optional[int] = ...,
) -> numpy.typing.NDArray[numpy.object_]: ...
@overload
def format_array(values: Any, format: str, tz: _Zone = ..., locale: Optional[str] = ..., **options: Any) -> Any: ...

@overload
def parse_array(
    values: Union[numpy.typing.NDArray[Any], Sequence[Optional[str]]],
    input_format: _InputFormats,
    tz: _Zone = ...,
    locale: Optional[str] = ...,
    errors: Literal["raise", "coerce"] = ...,
    reference: Optional[datetime.datetime] = ...,
    unit: Literal["s", "ms", "us", "ns"] = ...,
    *,
    threads: Optional[int] = ...,
) -> numpy.typing.NDArray[numpy.datetime64]: ...
@overload
def parse_array(values: Any, input_format: _InputFormats, tz: _Zone = ..., locale: Optional[str] = ...,
                **options: Any) -> Any: ...
