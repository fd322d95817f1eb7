"""The package's exceptions and its warning."""

from __future__ import annotations

from typing import Any, Tuple


class Error(Exception):
    """A failure of the adapter or of the link; str(error) is its cause.

    Pickles and copies with its class, its text and its attributes (.answer, .offset), so that
    a failure in a worker process reaches the caller of a process pool as itself."""

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), self.args, self.__dict__ or None)


class NotFound(Error):
    """No adapter answered where the adapter string points."""


class NotResponding(Error):
    """The link failed during an operation: time-out, connection closed, protocol error."""


class Refused(Error):
    """The adapter answered without "OK". .answer is its whole answer ("ERR,...\\r\\n")."""

    def __init__(self, cause: str, answer: str = "") -> None:
        super().__init__(cause)
        self.answer = answer


class Nack(Refused):
    """A refusal because no I2C device acknowledged: the device is absent, busy or at another
    address. .answer is the adapter's answer ("ERR,nack\\r\\n")."""


class VerifyFailed(Error):
    """The bytes read back differ from those written. .offset is the first that differs, from
    the start of the memory buffer."""

    def __init__(self, cause: str, offset: int = 0) -> None:
        super().__init__(cause)
        self.offset = offset


class SimulatorWarning(UserWarning):
    """open() chose the simulated adapter because no adapter was given and MERAKO_DEVICE is
    unset: the script talks to no hardware."""
