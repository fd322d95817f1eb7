"""The package's reading of integer arguments, shared by Device and SMBus."""

from __future__ import annotations

import operator
from typing import Any


def _integer(what: str, value: Any) -> int:
    # A bool is an int to Python, but True as a count or an address is a slip, never meant.
    if isinstance(value, bool):
        raise TypeError(f"{what} must be an integer, not bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}") from None
