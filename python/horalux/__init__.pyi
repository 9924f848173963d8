import datetime
from typing import Any, Optional, Sequence, Union, overload

import numpy
import numpy.typing

__version__: str

class Error(ValueError):
    message: str
    text: Optional[str]
    caret: Optional[int]
    status: int
    def __init__(self, message: str, text: Optional[str] = ..., caret: Optional[int] = ..., status: int = ...) -> None: ...

def format(
    value: Union[datetime.datetime, datetime.date, int, float, str],
    format: str,
    tz: Optional[str] = ...,
    locale: Optional[str] = ...,
) -> str: ...
def parse(
    text: str,
    input_format: Union[str, Sequence[str], None],
    tz: Optional[str] = ...,
    locale: Optional[str] = ...,
) -> datetime.datetime: ...
def call(argument: str, /, tz: Optional[str] = ..., locale: Optional[str] = ...) -> str: ...

@overload
def format_array(
    values: numpy.typing.NDArray[numpy.datetime64],
    format: str,
    tz: Optional[str] = ...,
    locale: Optional[str] = ...,
) -> numpy.typing.NDArray[numpy.object_]: ...
@overload
def format_array(values: Any, format: str, tz: Optional[str] = ..., locale: Optional[str] = ...) -> Any: ...
