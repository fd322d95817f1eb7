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

Failures raise exceptions whose text is the cause:
    Error            the base of the three below
    NotFound         no adapter there ("tcp:127.0.0.1:1: connection refused")
    NotResponding    the link failed during an operation (time-out, connection closed)
    Refused          the adapter answered without "OK"; .answer holds its whole answer
    ValueError       a value beyond its field; nothing was sent

A Device is used by one thread at a time (the package takes a lock per device); different
devices may be used from different threads at once, and their calls run without the GIL.
"""

from __future__ import annotations

import ctypes
import operator
import platform
import threading
from ctypes import byref, c_size_t, c_uint8, c_uint16, c_uint32, c_void_p
from typing import Any, Callable, Iterable, List, Mapping, NamedTuple, Optional, Tuple, Union

from . import _library
from ._library import lib

__all__ = [
    "Device",
    "Error",
    "NotFound",
    "NotResponding",
    "Refused",
    "open",
    "adapters",
    "Adapter",
    "pin_function",
    "library_version",
    "VOLTAGES",
    "I2C_SPEEDS",
]

__version__ = "1.0.0"

# The words voltage() takes, as merako voltage takes them, with the level each names.
VOLTAGES = {"off": 0, "3.3": 1, "2.5": 2, "1.8": 3}
# The speeds i2c_speed() takes, as merako i2c speed takes them, and in hertz.
I2C_SPEEDS = {"100k": 0, "400k": 1, "1m": 2, 100_000: 0, 400_000: 1, 1_000_000: 2}

# The protocol's largest answer, and its terminating zero.
_ANSWER_SIZE = 65_536 + 1

BytesLike = Union[bytes, bytearray, memoryview, Any]


class Error(Exception):
    """A failure of the adapter or of the link; str(error) is its cause."""


class NotFound(Error):
    """No adapter answered where the adapter string points."""


class NotResponding(Error):
    """The link failed during an operation: time-out, connection closed, protocol error."""


class Refused(Error):
    """The adapter answered without "OK". .answer is its whole answer ("ERR,...\\r\\n")."""

    def __init__(self, cause: str, answer: str) -> None:
        super().__init__(cause)
        self.answer = answer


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


def _integer(what: str, value: Any) -> int:
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}") from None


def _encode(what: str, text: str) -> bytes:
    """Command text as the 8-bit characters the adapter reads; a zero would cut it short."""
    if not isinstance(text, str):
        raise TypeError(f"{what} must be a str, not {type(text).__name__}")
    if "\0" in text:
        raise ValueError(f"{what} contains a zero character")
    try:
        return text.encode("latin-1")
    except UnicodeEncodeError:
        raise ValueError(f"{what} has a character beyond 8 bits: {text!r}") from None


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
    """A pointer to data's bytes and their count, without a copy where the buffer allows."""
    if isinstance(data, bytes):
        return data, len(data)
    view = memoryview(data)
    if not view.c_contiguous:
        whole = view.tobytes()
        return whole, len(whole)
    if view.readonly:
        # ctypes takes a pointer only into a writable buffer or a bytes object.
        whole = view.tobytes()
        return whole, len(whole)
    flat = view.cast("B") if view.format != "B" or view.ndim != 1 else view
    return (ctypes.c_char * flat.nbytes).from_buffer(flat), flat.nbytes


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
    """The slot of function (a name in any case, such as "gpio", or a slot number) on pin.

    Raises ValueError when the pin offers no such function."""
    pin = _signed("pin", pin)
    if isinstance(function, str):
        slot = lib.merako_pin_function(pin, _encode("function", function))
        if slot < 0:
            raise ValueError(f"pin {pin} offers no '{function}' function")
        return int(slot)
    return _signed("slot", function)


class Device:
    """One adapter and its connection, open until close() or the end of a with block.

    Made by merako.open(). Every operation raises NotResponding, Refused or ValueError as the
    module's help says; a closed device raises Error."""

    def __init__(self, adapter: Optional[str] = None) -> None:
        handle = c_void_p()
        name = None if adapter is None else _encode("adapter", adapter)
        status = lib.merako_open(name, byref(handle))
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

    # -- life ---------------------------------------------------------------------------------
    def close(self) -> None:
        """End the connection. Closing twice is harmless."""
        with self._lock:
            handle, self._handle = self._handle, None
            if handle is not None:
                lib.merako_close(handle)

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

    def mem_write(self, data: BytesLike, offset: int = 0) -> None:
        """Store data (any bytes-like object) in the memory buffer at offset."""
        pointer, count = _readable(data)
        offset = _unsigned("offset", offset)
        self._call(lib.merako_mem_write, offset, pointer, _unsigned("count", count))

    # -- power and pins -----------------------------------------------------------------------
    def voltage(self, level: str) -> None:
        """Switch the external I/O voltage: "off", "3.3", "2.5" or "1.8"."""
        if level not in VOLTAGES:
            raise ValueError(f"voltage '{level}' is not one of off, 3.3, 2.5 or 1.8")
        self._call(lib.merako_voltage, VOLTAGES[level])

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
    def i2c_read(self, slave: int, reg: int, count: int = 1, bus: int = 1, reg_size: int = 1) -> bytes:
        """Read count bytes (1 to 255) from register reg (reg_size bytes, 0 to 4) of slave."""
        count = _unsigned("count", count)
        got = c_uint32()
        keep, pointer, finish = _output(count)
        self._call(
            lib.merako_i2c_read,
            _signed("bus", bus),
            _unsigned("slave", slave),
            _unsigned("reg", reg),
            _signed("reg_size", reg_size),
            pointer,
            count,
            byref(got),
        )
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
        """Set bus's speed: "100k", "400k" or "1m" (or 100_000, 400_000, 1_000_000 hertz)."""
        if isinstance(speed, bool) or speed not in I2C_SPEEDS:
            raise ValueError(f"I2C speed {speed!r} is not one of 100k, 400k or 1m")
        self._call(lib.merako_i2c_speed, _signed("bus", bus), I2C_SPEEDS[speed])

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
        """Set the SPI mode, bit order and clock (kilohertz), as merako spi config does."""
        settings = _library.SpiSettings(
            int(bool(cs_high)), int(bool(cpol_high)), int(bool(cpha_second)), int(bool(lsb_first)),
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
    def flash_load(self, image: BytesLike) -> int:
        """Store an image at the start of the memory buffer; returns its size (flash_start's)."""
        pointer, count = _readable(image)
        self._call(lib.merako_mem_write, 0, pointer, _unsigned("image size", count))
        return count

    def flash_start(self, size: int) -> None:
        """Emulate a flash of the first size bytes of the memory buffer."""
        self._call(lib.merako_flash_start, _unsigned("size", size))

    def flash_stop(self) -> None:
        """Stop the flash emulator."""
        self._call(lib.merako_flash_stop)


def open(adapter: Optional[str] = None) -> Device:  # noqa: A001 - the package's own open
    """Open an adapter: "sim", "tcp:HOST:PORT", "serial:PATH[@BAUD]", "lib:PATH"; None or "" means
    the environment variable MERAKO_DEVICE, as for merako. Use it in a with block, or close() it.

    Raises NotFound with the cause when no adapter answers, ValueError for a string that names
    no adapter."""
    return Device(adapter)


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
    status = lib.merako_adapters(1 if probe else 0, byref(listing))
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
