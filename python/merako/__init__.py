"""Drive MERAKO adapters from Python, one connection per adapter for the whole script.

A thin layer over libmerako (through ctypes, no compiled extension): the same operations as the
merako command-line tool, named after its commands, with the same rules for values and the same
commands on the wire.

    import merako
    with merako.open("tcp:127.0.0.1:5025") as dev:   # None: MERAKO_DEVICE, as in merako
        dev.send("hello")                              # str: the whole answer
        dev.mem_write(data, offset=0)                  # any bytes-like object
        dev.mem_read(count, offset=0)                  # bytes
        dev.i2c_read(0x50, 0x01, count=1, bus=1, reg_size=1)
        dev.mdio_read(phy, reg)                        # int
        dev.pll_set(100_000_000)                       # hertz

Adapters are named as in MERAKO_DEVICE: "sim" (the simulated adapter, inside this process; each
open is an adapter of its own), "tcp:HOST:PORT", "serial:PATH[@BAUD]", "lib:PATH" (the adapter
through its maker's device library at PATH) or "none".
merako.adapters() lists those this machine can open (probe=True tries each), as merako list does.

With no adapter given and MERAKO_DEVICE unset, open() runs on the simulated adapter and says so
once per process with a SimulatorWarning. open(..., allow_simulator=False) refuses the simulated
adapter however it was chosen: NotFound, and nothing is opened.

    with merako.Simulator() as sim:                    # merako-sim on a free loopback port
        dev = merako.open(sim.adapter)                 # "tcp:127.0.0.1:PORT"

Simulator finds merako-sim through its program argument, then the environment variable
MERAKO_SIM, then beside libmerako, then on PATH.

merako.SMBus(bus, adapter=None) is an I2C bus of an adapter behind smbus2.SMBus's interface, so
drivers written for smbus2 run unchanged; what the adapter cannot do exactly it refuses with
NotImplementedError, sending nothing.

Failures raise exceptions whose text is the cause:
    Error            the base of those below
    NotFound         no adapter there ("tcp:127.0.0.1:1: connection refused")
    NotResponding    the link failed during an operation (time-out, connection closed)
    Refused          the adapter answered without "OK"; .answer holds its whole answer
    Nack             a Refused: no I2C device acknowledged ("ERR,nack")
    VerifyFailed     bytes read back differ from those written; .offset is the first
    ValueError       a value beyond its field; nothing was sent
    TypeError        a value of the wrong type (a float or a bool for an integer); nothing sent
Every Error pickles and copies with its class, text and .answer, so it crosses a process pool.

MERAKO_TRACE=FILE, set before open(), appends one line per call on that device to FILE.

A Device is used by one thread at a time (the package takes a lock per device); different
devices may be used from different threads at once, and their calls run without the GIL.
"""

from __future__ import annotations

import ctypes
import json
import os
import platform
import sys
import threading
import warnings
from ctypes import byref, c_size_t, c_uint8, c_uint16, c_uint32, c_void_p
from typing import Any, Callable, Iterable, List, Mapping, NamedTuple, Optional, Tuple, Union

from . import _library
from ._arguments import _integer
from ._errors import Error, Nack, NotFound, NotResponding, Refused, SimulatorWarning, VerifyFailed
from ._library import lib
from ._simulator import Simulator
from ._smbus import SMBus

__all__ = [
    "Device",
    "Error",
    "NotFound",
    "NotResponding",
    "Refused",
    "Nack",
    "VerifyFailed",
    "SimulatorWarning",
    "Simulator",
    "SMBus",
    "open",
    "adapters",
    "Adapter",
    "pin_function",
    "library_version",
    "VOLTAGES",
    "I2C_SPEEDS",
]

__version__ = "1.0.0"

# Shown, and pickled, as merako.Refused rather than by the file that defines them.
for _public in (Error, NotFound, NotResponding, Refused, Nack, VerifyFailed, SimulatorWarning, Simulator, SMBus):
    _public.__module__ = __name__
del _public

# The words voltage() takes, in any case, as merako voltage takes them, with the level each
# names; voltage() also takes the floats 3.3, 2.5 and 1.8.
VOLTAGES = {"off": 0, "3.3": 1, "2.5": 2, "1.8": 3}
# The speeds i2c_speed() takes, as merako i2c speed takes them (words in any case), and in hertz.
I2C_SPEEDS = {"100k": 0, "400k": 1, "1m": 2, 100_000: 0, 400_000: 1, 1_000_000: 2}

# The protocol's largest answer, and its terminating zero.
_ANSWER_SIZE = 65_536 + 1
# The most bytes one I2C or SPI read moves.
_MAX_READ = 255
# Read-back compares in pieces of this size, and looks for the first differing byte in one.
_COMPARE_PIECE = 64 * 1024

BytesLike = Union[bytes, bytearray, memoryview, Any]


def _text(raw: Optional[bytes]) -> str:
    return (raw or b"").decode("utf-8", errors="replace")


def _unsigned(what: str, value: int, bits: int = 32) -> int:
    """value as the C function's unsigned parameter; ctypes would wrap it silently."""
    value = _integer(what, value)
    if value < 0:
        raise ValueError(f"{what} {value} is negative")
    if value >> bits:
        raise ValueError(f"{what} {value} is beyond {bits} bits")
    return value


def _signed(what: str, value: int) -> int:
    """value as the C function's int parameter."""
    value = _integer(what, value)
    if not -(2**31) <= value < 2**31:
        raise ValueError(f"{what} {value} is beyond 32 bits")
    return value


def _flag(what: str, value: Any) -> int:
    """A yes-or-no setting: a bool, or the integers 0 and 1."""
    if isinstance(value, bool):
        return int(value)
    number = _integer(what, value)
    if number not in (0, 1):
        raise ValueError(f"{what} {number} is not 0 or 1")
    return number


def _encode(what: str, text: str, encoding: str = "latin-1") -> bytes:
    """Command text as the 8-bit characters the adapter reads; a zero would cut it short."""
    if not isinstance(text, str):
        raise TypeError(f"{what} must be a str, not {type(text).__name__}")
    if "\0" in text:
        raise ValueError(f"{what} contains a zero character")
    try:
        return text.encode(encoding)
    except UnicodeEncodeError:
        limit = "beyond 8 bits" if encoding == "latin-1" else f"that {encoding} cannot carry"
        raise ValueError(f"{what} has a character {limit}: {text!r}") from None


# A bytes object the library writes into directly: one allocation, no copy. CPython only; other
# interpreters read into a ctypes buffer and copy once.
if platform.python_implementation() == "CPython":
    _new_bytes = ctypes.pythonapi.PyBytes_FromStringAndSize
    _new_bytes.restype = ctypes.py_object
    _new_bytes.argtypes = [c_void_p, ctypes.c_ssize_t]
    _bytes_data = ctypes.pythonapi.PyBytes_AsString
    _bytes_data.restype = c_void_p
    _bytes_data.argtypes = [ctypes.py_object]

    def _output(count: int) -> Tuple[Any, Any, Callable[[Any, int], bytes]]:
        data = _new_bytes(None, count)
        return data, _bytes_data(data), lambda data, got: data if got == count else data[:got]

else:  # pragma: no cover

    def _output(count: int) -> Tuple[Any, Any, Callable[[Any, int], bytes]]:
        buffer = ctypes.create_string_buffer(count)
        return buffer, buffer, lambda buffer, got: ctypes.string_at(buffer, got)


def _readable(data: BytesLike) -> Tuple[Any, int]:
    """A pointer to data's bytes and their count, without a copy where the buffer allows.

    The count is always the buffer's own size, never len(): a class may make len() say
    anything, and the library would read that many bytes from wherever the buffer lies."""
    if type(data) is bytes:
        return data, memoryview(data).nbytes
    view = memoryview(data)
    if view.readonly or not view.c_contiguous:
        # ctypes takes a pointer only into a writable buffer or a bytes object.
        whole = view.tobytes()
        return whole, memoryview(whole).nbytes
    flat = view.cast("B") if view.format != "B" or view.ndim != 1 else view
    return (ctypes.c_char * flat.nbytes).from_buffer(flat), flat.nbytes


def _first_difference(wanted: BytesLike, got: bytes) -> Optional[int]:
    """The offset of the first byte where got differs from wanted (or ends early); None when
    they are the same."""
    wanted = memoryview(wanted)
    if wanted.format != "B" or wanted.ndim != 1:
        wanted = memoryview(wanted.tobytes())
    got_view = memoryview(got)
    size = wanted.nbytes
    for start in range(0, size, _COMPARE_PIECE):
        end = min(start + _COMPARE_PIECE, size)
        if wanted[start:end] != got_view[start:end]:
            for index in range(start, end):
                if index >= len(got_view) or wanted[index] != got_view[index]:
                    return index
    return None


def _writable(buffer: Any) -> Tuple[Any, int]:
    view = memoryview(buffer)
    if view.readonly:
        raise TypeError("the buffer is read-only")
    if not view.c_contiguous:
        raise TypeError("the buffer is not contiguous")
    flat = view.cast("B") if view.format != "B" or view.ndim != 1 else view
    return (ctypes.c_char * flat.nbytes).from_buffer(flat), flat.nbytes


def library_version() -> str:
    """The version of the libmerako this package runs on ("1.0.0")."""
    return _text(lib.merako_version())


def pin_function(pin: int, function: Union[str, int]) -> int:
    """The slot of function on pin: a name as merako pins list shows it, in any case ("gpio0_out0",
    'Logic “0”'), or a slot number (an int, or its digits as a str).

    Raises ValueError when the pin offers no such function or slot."""
    pin = _signed("pin", pin)
    if isinstance(function, str):
        # The names are UTF-8, as merako passes them from its command line.
        name = _encode("function", function, "utf-8")
        shown = f"'{function}' function"
    else:
        slot = _integer("slot", function)
        name = str(slot).encode("ascii")
        shown = f"slot {slot}"
    found = lib.merako_pin_function(pin, name)
    if found < 0:
        raise ValueError(f"pin {pin} offers no {shown} (see merako pins list {pin})")
    return int(found)


def _chosen_adapter(adapter: Optional[str]) -> Tuple[str, bool]:
    """The adapter open() opens, and whether anyone chose it: the argument, else MERAKO_DEVICE,
    else the simulated adapter (as libmerako resolves it)."""
    if adapter:
        return adapter, True
    named = os.environ.get("MERAKO_DEVICE", "")
    if named:
        return named, True
    return "sim", False


_simulator_warned = False


class Device:
    """One adapter and its connection, open until close() or the end of a with block.

    Made by merako.open(). Every operation raises NotResponding, Refused or ValueError as the
    module's help says; a closed device raises Error."""

    def __init__(
        self, adapter: Optional[str] = None, allow_simulator: bool = True, maps: Optional[Iterable[str]] = None
    ) -> None:
        global _simulator_warned
        if isinstance(maps, (str, bytes)):
            raise TypeError("maps must be a list of paths, not one path")
        self._map_paths = [os.fspath(path) for path in (maps or [])]
        self._maps: Optional[int] = None
        if adapter is not None and not isinstance(adapter, str):
            raise TypeError(f"adapter must be a str or None, not {type(adapter).__name__}")
        simulator_allowed = _flag("allow_simulator", allow_simulator)
        chosen, named = _chosen_adapter(adapter)
        if chosen == "sim" and not simulator_allowed:
            why = "no adapter given and MERAKO_DEVICE unset" if not named else "the adapter is \"sim\""
            raise NotFound(f"sim: the simulated adapter is refused (allow_simulator=False); {why}")
        handle = c_void_p()
        status = lib.merako_open(_encode("adapter", chosen), byref(handle))
        if status != _library.OK:
            cause = _text(lib.merako_last_error()) or _text(lib.merako_status_text(status))
            if status == _library.BAD_ARGUMENT:
                raise ValueError(cause)
            if status == _library.NOT_RESPONDING:
                raise NotResponding(cause)
            raise NotFound(cause)
        self._handle: Optional[int] = handle.value
        self._lock = threading.Lock()
        self._answer = ctypes.create_string_buffer(_ANSWER_SIZE)
        self._adapter = _text(lib.merako_adapter(self._handle))
        if not named and not _simulator_warned:
            _simulator_warned = True
            # Pointed at the script's call of merako.open (or of merako.Device).
            depth = 3 if _called_from_open() else 2
            warnings.warn(
                "merako: no adapter given and MERAKO_DEVICE unset: running on the simulated "
                "adapter, not on hardware",
                SimulatorWarning,
                stacklevel=depth,
            )

    # -- life ---------------------------------------------------------------------------------
    def close(self) -> None:
        """End the connection. Closing twice is harmless."""
        with self._lock:
            handle, self._handle = self._handle, None
            if handle is not None:
                lib.merako_close(handle)
            maps, self._maps = getattr(self, "_maps", None), None
            if maps is not None:
                lib.merako_maps_free(maps)

    def __enter__(self) -> "Device":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()

    def __repr__(self) -> str:
        state = "closed" if self._handle is None else "open"
        return f"<merako.Device {self._adapter!r} {state}>"

    @property
    def adapter(self) -> str:
        """The adapter this device was opened on, resolved ("sim", "tcp:HOST:PORT", ...)."""
        return self._adapter

    @property
    def closed(self) -> bool:
        """True after close()."""
        return self._handle is None

    # -- the call and its outcome -------------------------------------------------------------
    def _call(self, function: Callable[..., int], *args: Any) -> None:
        with self._lock:
            handle = self._handle
            if handle is None:
                raise Error(f"{self._adapter}: the device is closed")
            status = function(handle, *args)
            if status != _library.OK:
                self._raise(handle, status)

    def _raise(self, handle: int, status: int) -> None:
        cause = _text(lib.merako_error(handle)) or _text(lib.merako_status_text(status))
        if status == _library.NACK:
            raise Nack(cause, lib.merako_answer(handle).decode("latin-1"))
        if status == _library.REFUSED:
            raise Refused(cause, lib.merako_answer(handle).decode("latin-1"))
        if status == _library.BAD_ARGUMENT:
            raise ValueError(cause)
        if status == _library.NOT_FOUND:
            raise NotFound(cause)
        if status == _library.NOT_RESPONDING:
            raise NotResponding(cause)
        raise Error(cause)

    # -- raw commands -------------------------------------------------------------------------
    def send(self, command: str) -> str:
        """Send one command (without CR LF) and return the adapter's whole answer.

        An answer without "OK" raises Refused, whose .answer is that answer."""
        text = _encode("command", command)
        length = c_size_t()
        self._call(lib.merako_send, text, self._answer, _ANSWER_SIZE, byref(length))
        return ctypes.string_at(self._answer, length.value).decode("latin-1")

    # -- the memory buffer --------------------------------------------------------------------
    @property
    def memory_size(self) -> Optional[int]:
        """The adapter's memory buffer in bytes; None when the adapter reports no size (a
        maker's library, "lib:PATH"), whose own bounds then hold."""
        size = c_uint32()
        self._call(lib.merako_memory_size, byref(size))
        return size.value or None

    def mem_read(self, count: int, offset: int = 0) -> bytes:
        """count bytes of the memory buffer from offset, as bytes (read in place, no copy)."""
        count = _unsigned("count", count)
        offset = _unsigned("offset", offset)
        keep, pointer, finish = _output(count)
        self._call(lib.merako_mem_read, offset, pointer, count)
        return finish(keep, count)

    def mem_read_into(self, buffer: Any, offset: int = 0) -> int:
        """Fill a writable bytes-like buffer (bytearray, memoryview, array, numpy array) from
        the memory buffer at offset; returns the byte count."""
        pointer, count = _writable(buffer)
        offset = _unsigned("offset", offset)
        self._call(lib.merako_mem_read, offset, pointer, _unsigned("count", count))
        return count

    def mem_write(self, data: BytesLike, offset: int = 0, verify: bool = False) -> None:
        """Store data (any bytes-like object) in the memory buffer at offset.

        With verify, read the bytes back and compare them, as merako mem write --verify does:
        VerifyFailed names the first offset that differs."""
        pointer, count = _readable(data)
        offset = _unsigned("offset", offset)
        check = _flag("verify", verify)
        self._call(lib.merako_mem_write, offset, pointer, _unsigned("count", count))
        if check:
            self._verify("mem write", data, offset)

    def _verify(self, what: str, data: BytesLike, offset: int) -> None:
        back = self.mem_read(memoryview(data).nbytes, offset)
        first = _first_difference(data, back)
        if first is not None:
            raise VerifyFailed(
                f"{self._adapter}: {what}: the bytes read back differ from those written "
                f"(first at offset {offset + first:#x})",
                offset + first,
            )

    # -- power and pins -----------------------------------------------------------------------
    def voltage(self, level: Union[str, float]) -> None:
        """Switch the external I/O voltage: "off", "3.3", "2.5" or "1.8" (any case), or the
        float 3.3, 2.5 or 1.8 in volts."""
        if isinstance(level, float):
            word = {3.3: "3.3", 2.5: "2.5", 1.8: "1.8"}.get(level)
        elif isinstance(level, str):
            word = level.lower()
        else:
            raise TypeError(f"voltage must be a str or a float, not {type(level).__name__}")
        if word not in VOLTAGES:
            raise ValueError(f"voltage {level!r} is not one of 'off', '3.3', '2.5' or '1.8'")
        self._call(lib.merako_voltage, VOLTAGES[word])

    def pins_set(
        self, assignments: Union[Mapping[int, Union[str, int]], Iterable[Tuple[int, Union[str, int]]]]
    ) -> None:
        """Route functions to pins, in the order given: {pin: function} or (pin, function)
        pairs, each function by name in any case ("gpio") or slot number.

        Every name is checked before anything is sent; the first refusal stops the rest."""
        pairs = assignments.items() if isinstance(assignments, Mapping) else assignments
        chosen = [(_signed("pin", pin), pin_function(pin, function)) for pin, function in pairs]
        for pin, slot in chosen:
            self._call(lib.merako_pin_set, pin, slot)

    # -- I2C ----------------------------------------------------------------------------------
    def i2c_read(
        self, slave: int, reg: int, count: int = 1, bus: int = 1, reg_size: int = 1, split: bool = False
    ) -> bytes:
        """Read count bytes (1 to 255) from register reg (reg_size bytes, 0 to 4) of slave.

        split=True reads a larger count as consecutive reads of at most 255 bytes, each from the
        register after the last byte of the one before. That is several transactions, not one:
        right for a memory such as an EEPROM, whose registers are its bytes, not for a device
        whose registers do not follow each other. It needs a register address (reg_size 1 to
        4), and stops early if a read returns fewer bytes than asked."""
        count = _unsigned("count", count)
        bus = _signed("bus", bus)
        slave = _unsigned("slave", slave)
        reg = _unsigned("reg", reg)
        reg_size = _signed("reg_size", reg_size)
        if not _flag("split", split) or count <= _MAX_READ:
            if count > _MAX_READ:
                raise ValueError(
                    f"I2C read count {count} is beyond {_MAX_READ}; split=True reads it as "
                    f"consecutive reads of at most {_MAX_READ}"
                )
            return self._i2c_read_once(bus, slave, reg, reg_size, count)
        if not 1 <= reg_size <= 4:
            raise ValueError(f"a split I2C read needs a register address: reg_size {reg_size} is not 1 to 4")
        last = reg + count - 1
        if last >> (8 * reg_size):
            raise ValueError(
                f"a split I2C read of {count} bytes from register {reg:#x} ends at {last:#x}, "
                f"beyond {reg_size} register byte(s)"
            )
        pieces = []
        done = 0
        while done < count:
            want = min(_MAX_READ, count - done)
            piece = self._i2c_read_once(bus, slave, reg + done, reg_size, want)
            pieces.append(piece)
            done += len(piece)
            if len(piece) < want:
                break
        return b"".join(pieces)

    def _i2c_read_once(self, bus: int, slave: int, reg: int, reg_size: int, count: int) -> bytes:
        got = c_uint32()
        keep, pointer, finish = _output(count)
        self._call(lib.merako_i2c_read, bus, slave, reg, reg_size, pointer, count, byref(got))
        return finish(keep, got.value)

    def i2c_write(self, slave: int, reg: int, data: BytesLike, bus: int = 1, reg_size: int = 1) -> None:
        """Write data from register reg of slave; reg_size + len(data) is at most 5 bytes."""
        pointer, count = _readable(data)
        self._call(
            lib.merako_i2c_write,
            _signed("bus", bus),
            _unsigned("slave", slave),
            _unsigned("reg", reg),
            _signed("reg_size", reg_size),
            pointer,
            _unsigned("count", count),
        )

    def i2c_scan(self, bus: int = 1) -> List[int]:
        """The addresses that answer on bus, in ascending order."""
        addresses = (c_uint8 * 128)()
        found = c_size_t()
        self._call(lib.merako_i2c_scan, _signed("bus", bus), addresses, 128, byref(found))
        return list(addresses[: found.value])

    def i2c_speed(self, speed: Union[str, int], bus: int = 1) -> None:
        """Set bus's speed: "100k", "400k" or "1m" (any case), or 100_000, 400_000 or 1_000_000
        hertz as an integer."""
        key: Union[str, int] = speed.lower() if isinstance(speed, str) else _integer("I2C speed", speed)
        if key not in I2C_SPEEDS:
            raise ValueError(f"I2C speed {speed!r} is not one of 100k, 400k or 1m")
        self._call(lib.merako_i2c_speed, _signed("bus", bus), I2C_SPEEDS[key])

    def i2c_write_buffer(self, slave: int, reg: int, count: int, bus: int = 1, reg_size: int = 1) -> None:
        """Write count bytes from the start of the memory buffer to slave, from register reg."""
        self._call(
            lib.merako_i2c_write_buffer,
            _signed("bus", bus),
            _unsigned("slave", slave),
            _unsigned("reg", reg),
            _signed("reg_size", reg_size),
            _unsigned("count", count),
        )

    # -- SPI ----------------------------------------------------------------------------------
    def spi_config(
        self,
        cs_high: bool = False,
        cpol_high: bool = False,
        cpha_second: bool = False,
        lsb_first: bool = False,
        khz: int = 1000,
    ) -> None:
        """Set the SPI mode, bit order and clock (kilohertz), as merako spi config does. Each
        setting is a bool (or 0 or 1)."""
        settings = _library.SpiSettings(
            _flag("cs_high", cs_high),
            _flag("cpol_high", cpol_high),
            _flag("cpha_second", cpha_second),
            _flag("lsb_first", lsb_first),
            _unsigned("khz", khz),
        )
        self._call(lib.merako_spi_configure, byref(settings))

    def spi_read(self, count: int) -> bytes:
        """Read count bytes (1 to 255) from the SPI bus."""
        count = _unsigned("count", count)
        got = c_uint32()
        keep, pointer, finish = _output(count)
        self._call(lib.merako_spi_read, pointer, count, byref(got))
        return finish(keep, got.value)

    # -- MDIO ---------------------------------------------------------------------------------
    def mdio_read(self, phy: int, reg: int) -> int:
        """Register reg (0 to 31) of PHY phy (0 to 31)."""
        value = c_uint16()
        self._call(lib.merako_mdio_read, _signed("phy", phy), _signed("reg", reg), byref(value))
        return value.value

    def mdio_write(self, phy: int, reg: int, value: int) -> None:
        """Write value (0 to 0xFFFF) to register reg of PHY phy."""
        self._call(
            lib.merako_mdio_write, _signed("phy", phy), _signed("reg", reg), _unsigned("MDIO register value", value)
        )

    def mdio_mmd_read(self, phy: int, device: int, reg: int) -> int:
        """Read register reg (0 to 0xFFFF) of MMD device (0 to 31) of PHY phy through registers 13 and 14."""
        value = c_uint16()
        self._call(
            lib.merako_mdio_mmd_read,
            _signed("phy", phy),
            _signed("device", device),
            _unsigned("MDIO MMD register", reg),
            byref(value),
        )
        return value.value

    def mdio_mmd_write(self, phy: int, device: int, reg: int, value: int) -> None:
        """Write value (0 to 0xFFFF) to register reg of MMD device of PHY phy through registers 13 and 14."""
        self._call(
            lib.merako_mdio_mmd_write,
            _signed("phy", phy),
            _signed("device", device),
            _unsigned("MDIO MMD register", reg),
            _unsigned("MDIO register value", value),
        )

    # -- PLL ----------------------------------------------------------------------------------
    def pll_get(self) -> int:
        """The PLL's output frequency in hertz."""
        hertz = c_uint32()
        self._call(lib.merako_pll_get, byref(hertz))
        return hertz.value

    def pll_set(self, hertz: int) -> None:
        """Set the PLL's output frequency in hertz (at most 0x7FFFFFFF)."""
        self._call(lib.merako_pll_set, _unsigned("PLL frequency", hertz))

    # -- the flash emulator -------------------------------------------------------------------
    def flash_load(self, image: BytesLike, verify: bool = False) -> int:
        """Store an image at the start of the memory buffer; returns its size (flash_start's).

        With verify, read the image back and compare it, as merako flash load --verify does:
        VerifyFailed names the first offset that differs."""
        pointer, count = _readable(image)
        check = _flag("verify", verify)
        self._call(lib.merako_mem_write, 0, pointer, _unsigned("image size", count))
        if check:
            self._verify("flash load", image, 0)
        return count

    def flash_start(self, size: int) -> None:
        """Emulate a flash of the first size bytes of the memory buffer."""
        self._call(lib.merako_flash_start, _unsigned("size", size))

    def flash_stop(self) -> None:
        """Stop the flash emulator."""
        self._call(lib.merako_flash_stop)

    # -- registers by name (docs/maps.md) ------------------------------------------------------
    def _map_handle(self) -> int:
        if self._maps is None:
            paths = (ctypes.c_char_p * max(1, len(self._map_paths)))(
                *[_encode("map path", path) for path in self._map_paths]
            )
            maps = c_void_p()
            status = lib.merako_maps_load(paths, len(self._map_paths), byref(maps))
            if status != _library.OK:
                cause = _text(lib.merako_last_error()) or _text(lib.merako_status_text(status))
                raise ValueError(cause) if status == _library.BAD_ARGUMENT else Refused(cause, "")
            self._maps = maps.value
        return self._maps

    def _json(self, function: Callable[..., int], *args: Any) -> dict:
        text = c_void_p()
        self._call(function, self._map_handle(), *args, byref(text))
        try:
            return json.loads(ctypes.string_at(text.value).decode("utf-8"))
        finally:
            lib.merako_free(text)

    def reg_read(self, device: str, register: str) -> dict:
        """Read a register by its map: {"device", "register", "address", "value", "fields": [{"name",
        "bits", "value", "meaning"}]}. An MDIO device is named "NAME@PHY" ("phy@1")."""
        return self._json(lib.merako_reg_read_json, _encode("device", device), _encode("register", register))

    def reg_write(self, device: str, target: str, value: Union[int, str]) -> None:
        """Write "REGISTER.FIELD" (one read, one write, only the field's bits change) or "REGISTER"
        (the whole register). value: a number or a name of the field's values. A value beyond
        the field or a read-only register raises ValueError before anything is sent."""
        if isinstance(value, bool) or not isinstance(value, (int, str)):
            raise TypeError(f"value must be an int or a str, not {type(value).__name__}")
        if isinstance(value, int) and value < 0:
            raise ValueError(f"value {value} for {device}.{target} is negative")
        self._call(
            lib.merako_reg_write,
            self._map_handle(),
            _encode("device", device),
            _encode("register", target),
            _encode("value", str(value)),
        )

    def reg_dump(self, device: str, all: bool = False) -> dict:  # noqa: A002
        """Read every readable register of device, except those whose read changes the device
        unless all: {"device", "registers": [...], "skipped": [{"register", "reason"}]}."""
        return self._json(lib.merako_reg_dump_json, _encode("device", device), 1 if _flag("all", all) else 0)

    def phy_status(self, phy: int) -> dict:
        """The standard registers of PHY phy decoded, and the link in one line:
        {"phy", "registers": [...], "summary"}."""
        return self._json(lib.merako_phy_status_json, _signed("phy", phy))

    def phy_mmd_status(self, phy: int) -> dict:
        """The clause 45 MMD registers of PHY phy (PMA/PMD, PCS, AN and EEE) decoded, read
        through registers 13 and 14, and EEE in one line: {"phy", "registers": [...], "summary"}."""
        return self._json(lib.merako_phy_mmd_status_json, _signed("phy", phy))


def open(  # noqa: A001
    adapter: Optional[str] = None, allow_simulator: bool = True, maps: Optional[Iterable[str]] = None
) -> Device:
    """Open an adapter: "sim", "tcp:HOST:PORT", "serial:PATH[@BAUD]", "lib:PATH"; None or "" means
    the environment variable MERAKO_DEVICE, as for merako. Use it in a with block, or close() it.

    With neither, it is the simulated adapter, and a SimulatorWarning says so (once per
    process). allow_simulator=False refuses the simulated adapter, chosen or not: NotFound,
    and nothing is opened.

    Raises NotFound with the cause when no adapter answers, ValueError for a string that names
    no adapter.

    maps: register map files or folders (docs/maps.md) for reg_read and its kin, before those of
    MERAKO_MAPS and the installed ones."""
    return Device(adapter, allow_simulator, maps)


def _called_from_open() -> bool:
    frame = sys._getframe(2)
    return frame.f_code is open.__code__


class Adapter(NamedTuple):
    """One thing merako.adapters() found that open() can open."""

    adapter: str  # the string for open() and merako --device: "serial:/dev/ttyACM0"
    kind: str  # "sim", "serial" or "lib"
    description: str  # what is known, one line: "USB 1234:5678 Maker Product serial ABC"
    probe: Optional[str] = None  # the answer ("MERAKO/2 mem=33554432") or why not; None unprobed
    answered: Optional[bool] = None  # whether it answered the probe; None unprobed
    usb_vendor: Optional[int] = None
    usb_product: Optional[int] = None
    manufacturer: str = ""
    product: str = ""
    serial_number: str = ""
    driver: str = ""  # the system's driver of a serial port: "cdc_acm", "usbser"


def adapters(probe: bool = False) -> List[Adapter]:
    """What can be opened on this machine, as merako list shows it: "sim", the serial ports with
    hardware behind them, and the maker's libraries named in MERAKO_MAKER_LIBRARIES (a path list).

    Nothing is opened unless probe is true; then each is tried (a serial port gets a hello with a
    time-out of about 300 ms) and .answered and .probe say how it went."""
    listing = c_void_p()
    status = lib.merako_adapters(_flag("probe", probe), byref(listing))
    if status != _library.OK:
        raise Error(_text(lib.merako_last_error()) or _text(lib.merako_status_text(status)))
    try:
        found = []
        for index in range(lib.merako_adapters_count(listing)):
            info = lib.merako_adapters_get(listing, index).contents
            probed = bool(info.probed)
            found.append(
                Adapter(
                    adapter=_text(info.adapter),
                    kind=_text(info.kind),
                    description=_text(info.description),
                    probe=_text(info.probe_result) if probed else None,
                    answered=info.probe_status == _library.OK if probed else None,
                    usb_vendor=info.usb_vendor if info.usb_vendor >= 0 else None,
                    usb_product=info.usb_product if info.usb_product >= 0 else None,
                    manufacturer=_text(info.manufacturer),
                    product=_text(info.product),
                    serial_number=_text(info.serial_number),
                    driver=_text(info.driver),
                )
            )
        return found
    finally:
        lib.merako_adapters_free(listing)
