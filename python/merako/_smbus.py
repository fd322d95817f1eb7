"""merako.SMBus: the adapter's I2C buses behind the interface of smbus2.SMBus.

    import bme280, merako
    with merako.SMBus(1) as bus:                      # MERAKO_DEVICE's adapter, as merako.open()
        calibration = bme280.load_calibration_params(bus, 0x76)
        print(bme280.sample(bus, 0x76, calibration).temperature)

Drivers written for smbus2 run unchanged: the same methods, arguments, return types and
exceptions (OSError with an errno, ValueError as smbus2 raises it). Each SMBus transaction is
made of the adapter's I2C commands, a register access being the register address write and
then the read, as merako i2c read does. What those commands cannot do exactly (a block read
whose length the device sends, a process call, combined messages, a write longer than one
command carries) raises NotImplementedError naming the method, and nothing is sent.
"""

from __future__ import annotations

import ctypes
import errno
from enum import IntFlag
from typing import Any, List, Optional, Sequence, Union

from ._arguments import _integer
from ._errors import Error, Nack, NotResponding

# smbus2's limit for every block transfer.
I2C_SMBUS_BLOCK_MAX = 32
# One `i2c write` carries at most this many bytes behind the slave address, the register
# address byte included.
_MAX_WRITE = 5
# One `i2c read` returns at most this many bytes.
_MAX_READ = 255
# i2c_msg flag of a read message (linux/i2c.h).
_I2C_M_RD = 0x0001


class I2cFunc(IntFlag):
    """The functionality flags of linux/i2c.h, as smbus2 has them: SMBus.funcs holds those this
    adapter can do."""

    I2C = 0x00000001
    ADDR_10BIT = 0x00000002
    PROTOCOL_MANGLING = 0x00000004
    SMBUS_PEC = 0x00000008
    NOSTART = 0x00000010
    SLAVE = 0x00000020
    SMBUS_BLOCK_PROC_CALL = 0x00008000
    SMBUS_QUICK = 0x00010000
    SMBUS_READ_BYTE = 0x00020000
    SMBUS_WRITE_BYTE = 0x00040000
    SMBUS_READ_BYTE_DATA = 0x00080000
    SMBUS_WRITE_BYTE_DATA = 0x00100000
    SMBUS_READ_WORD_DATA = 0x00200000
    SMBUS_WRITE_WORD_DATA = 0x00400000
    SMBUS_PROC_CALL = 0x00800000
    SMBUS_READ_BLOCK_DATA = 0x01000000
    SMBUS_WRITE_BLOCK_DATA = 0x02000000
    SMBUS_READ_I2C_BLOCK = 0x04000000
    SMBUS_WRITE_I2C_BLOCK = 0x08000000
    SMBUS_HOST_NOTIFY = 0x10000000


# What the adapter's commands do exactly. The block writes are there with a length limit: a
# longer one is refused (see write_i2c_block_data).
FUNCS = (
    I2cFunc.SMBUS_QUICK
    | I2cFunc.SMBUS_READ_BYTE
    | I2cFunc.SMBUS_WRITE_BYTE
    | I2cFunc.SMBUS_READ_BYTE_DATA
    | I2cFunc.SMBUS_WRITE_BYTE_DATA
    | I2cFunc.SMBUS_READ_WORD_DATA
    | I2cFunc.SMBUS_WRITE_WORD_DATA
    | I2cFunc.SMBUS_WRITE_BLOCK_DATA
    | I2cFunc.SMBUS_READ_I2C_BLOCK
    | I2cFunc.SMBUS_WRITE_I2C_BLOCK
)


def _errno_of(error: Error) -> int:
    """The errno Linux's i2c-dev gives for the same failure.

    A device that does not acknowledge its address is ENXIO, the code the kernel's I2C fault
    codes assign to a missing address ACK (some bus drivers say EREMOTEIO; drivers treat both
    as "no device"). A link that timed out is ETIMEDOUT; any other failure EIO."""
    if isinstance(error, Nack):
        return errno.ENXIO
    if isinstance(error, NotResponding) and "timed out" in str(error):
        return errno.ETIMEDOUT
    return errno.EIO


def _os_error(error: Error) -> OSError:
    code = _errno_of(error)
    return OSError(code, str(error))


def _field(what: str, value: Any, bits: int) -> int:
    """value as an unsigned field; smbus2's ctypes would cut it silently, we refuse it."""
    number = _integer(what, value)
    if not 0 <= number < 1 << bits:
        raise ValueError(f"{what} {number} is beyond {bits} bits")
    return number


def _data(values: Sequence[Any], limit_message: str) -> bytes:
    """A block of byte values (a list, bytes, bytearray), at most I2C_SMBUS_BLOCK_MAX of them."""
    if len(values) > I2C_SMBUS_BLOCK_MAX:
        raise ValueError(limit_message % I2C_SMBUS_BLOCK_MAX)
    return bytes(_field("data byte", value, 8) for value in values)


class SMBus:
    """One I2C bus (1 or 2) of an adapter, as smbus2.SMBus offers a /dev/i2c-N.

    adapter is an adapter string ("sim", "tcp:HOST:PORT", ...) or an open merako.Device; with
    none, MERAKO_DEVICE names it as for merako.open(). An SMBus that opened its own Device
    closes it in close() and at the end of a with block; a Device given is left open.

    fd is the Device while the bus is open and None once closed; funcs the I2cFunc flags of
    what the adapter does; force is accepted and changes nothing (no kernel driver holds an
    address here)."""

    def __init__(self, bus: Optional[int] = None, adapter: Union[str, Any, None] = None,
                 force: bool = False) -> None:
        self.fd: Any = None
        self.funcs = I2cFunc(0)
        self.address: Optional[int] = None
        self.force = force
        self._bus = 0
        self._adapter = adapter
        self._owned = False
        self._pec = 0
        if bus is not None:
            self.open(bus)

    def __enter__(self) -> "SMBus":
        return self

    def __exit__(self, exc_type: Any, exc_val: Any, exc_tb: Any) -> None:
        self.close()

    def open(self, bus: int) -> None:
        """Open bus 1 or 2 of the adapter. Another bus number is FileNotFoundError (ENOENT), as
        a /dev/i2c-N that does not exist; an adapter that cannot be opened is OSError (ENODEV)
        with merako's cause."""
        if isinstance(bus, bool) or not isinstance(bus, int):
            raise TypeError("Unexpected type(bus)={}".format(type(bus)))
        if bus not in (1, 2):
            raise FileNotFoundError(errno.ENOENT, f"the adapter has I2C buses 1 and 2, not {bus}")
        self.close()
        from . import Device, open as open_device

        if isinstance(self._adapter, Device):
            self.fd, self._owned = self._adapter, False
        elif self._adapter is None or isinstance(self._adapter, str):
            try:
                self.fd, self._owned = open_device(self._adapter), True
            except Error as error:
                raise OSError(errno.ENODEV, str(error)) from error
        else:
            raise TypeError(
                f"adapter must be an adapter string or a merako.Device, not {type(self._adapter).__name__}"
            )
        self._bus = bus
        self.funcs = FUNCS

    def close(self) -> None:
        """Close the bus, and the Device if this SMBus opened it."""
        if self.fd is not None:
            device, owned = self.fd, self._owned
            self.fd, self._owned = None, False
            self._pec = 0
            if owned:
                device.close()

    # -- PEC: the adapter's commands carry no packet error code -------------------------------
    def _get_pec(self) -> int:
        return self._pec

    def enable_pec(self, enable: bool = True) -> None:
        """PEC cannot be had: enabling it is OSError, as smbus2 says for a bus without it."""
        if enable:
            raise IOError("SMBUS_PEC is not a feature")
        self._pec = 0

    pec = property(_get_pec, enable_pec)

    # -- the transfers ------------------------------------------------------------------------
    def _device(self, i2c_addr: Any) -> Any:
        address = _integer("i2c_addr", i2c_addr)
        if self.fd is None:
            raise OSError(errno.EBADF, "the SMBus is not open")
        # The kernel refuses a 7-bit address beyond 0x7f when it is set (I2C_SLAVE: EINVAL).
        if not 0 <= address <= 0x7F:
            raise OSError(errno.EINVAL, f"I2C address {address:#x} is beyond 7 bits")
        self.address = address
        return self.fd

    def _read(self, i2c_addr: Any, register: int, count: int, reg_size: int = 1) -> bytes:
        device = self._device(i2c_addr)
        try:
            return device.i2c_read(self.address, register, count=count, bus=self._bus, reg_size=reg_size)
        except Error as error:
            raise _os_error(error) from error

    def _write(self, i2c_addr: Any, data: bytes) -> None:
        """One I2C write of data (the register address, if any, being its first byte)."""
        device = self._device(i2c_addr)
        try:
            device.i2c_write(self.address, 0, data, bus=self._bus, reg_size=0)
        except Error as error:
            raise _os_error(error) from error

    @staticmethod
    def _refuse(method: str, why: str) -> None:
        raise NotImplementedError(f"SMBus.{method}: {why}; nothing was sent")

    def write_quick(self, i2c_addr: int, force: Optional[bool] = None) -> None:
        """The address with the write bit and no data: an `i2c write` without bytes."""
        self._write(i2c_addr, b"")

    def read_byte(self, i2c_addr: int, force: Optional[bool] = None) -> int:
        """One byte read from the device without a register address."""
        return self._read(i2c_addr, 0, 1, reg_size=0)[0]

    def write_byte(self, i2c_addr: int, value: int, force: Optional[bool] = None) -> None:
        self._write(i2c_addr, bytes([_field("value", value, 8)]))

    def read_byte_data(self, i2c_addr: int, register: int, force: Optional[bool] = None) -> int:
        return self._read(i2c_addr, _field("register", register, 8), 1)[0]

    def write_byte_data(self, i2c_addr: int, register: int, value: int, force: Optional[bool] = None) -> None:
        self._write(i2c_addr, bytes([_field("register", register, 8), _field("value", value, 8)]))

    def read_word_data(self, i2c_addr: int, register: int, force: Optional[bool] = None) -> int:
        """Two bytes from register, low byte first, as SMBus sends a word."""
        data = self._read(i2c_addr, _field("register", register, 8), 2)
        return data[0] | data[1] << 8

    def write_word_data(self, i2c_addr: int, register: int, value: int, force: Optional[bool] = None) -> None:
        word = _field("value", value, 16)
        self._write(i2c_addr, bytes([_field("register", register, 8), word & 0xFF, word >> 8]))

    def process_call(self, i2c_addr: int, register: int, value: int, force: Optional[bool] = None) -> int:
        # The word read must follow the write after a repeated start; the adapter's write and
        # read are two transactions, and the device may answer a separate read otherwise.
        self._refuse("process_call", "the adapter cannot read back within the write's transaction")
        return 0

    def read_block_data(self, i2c_addr: int, register: int, force: Optional[bool] = None) -> List[int]:
        # The device sends the length first; the adapter's read must be told its length before.
        self._refuse("read_block_data", "the adapter cannot read a block whose length the device sends")
        return []

    def write_block_data(self, i2c_addr: int, register: int, data: Sequence[int],
                         force: Optional[bool] = None) -> None:
        """The register, the byte count, then the bytes: at most 3 of them fit one `i2c write`."""
        block = _data(data, "Data length cannot exceed %d bytes")
        register = _field("register", register, 8)
        if 2 + len(block) > _MAX_WRITE:
            self._refuse(
                "write_block_data",
                f"{len(block)} bytes with their register and count are beyond the "
                f"{_MAX_WRITE} bytes one adapter write carries",
            )
        self._write(i2c_addr, bytes([register, len(block)]) + block)

    def block_process_call(self, i2c_addr: int, register: int, data: Sequence[int],
                           force: Optional[bool] = None) -> List[int]:
        _data(data, "Data length cannot exceed %d bytes")
        self._refuse("block_process_call", "the adapter cannot read back within the write's transaction")
        return []

    def read_i2c_block_data(self, i2c_addr: int, register: int, length: int,
                            force: Optional[bool] = None) -> List[int]:
        """length (1 to 32) bytes from register on, as a list."""
        length = _integer("length", length)
        if length > I2C_SMBUS_BLOCK_MAX:
            raise ValueError("Desired block length over %d bytes" % I2C_SMBUS_BLOCK_MAX)
        if length < 1:
            raise ValueError(f"Desired block length {length} is not 1 to {I2C_SMBUS_BLOCK_MAX}")
        return list(self._read(i2c_addr, _field("register", register, 8), length))

    def write_i2c_block_data(self, i2c_addr: int, register: int, data: Sequence[int],
                             force: Optional[bool] = None) -> None:
        """The register, then the bytes: at most 4 of them fit one `i2c write`; more are refused
        rather than split, since a split write is another transaction to the device."""
        block = _data(data, "Data length cannot exceed %d bytes")
        register = _field("register", register, 8)
        if 1 + len(block) > _MAX_WRITE:
            self._refuse(
                "write_i2c_block_data",
                f"{len(block)} bytes with their register are beyond the {_MAX_WRITE} bytes one "
                f"adapter write carries",
            )
        self._write(i2c_addr, bytes([register]) + block)

    def i2c_rdwr(self, *i2c_msgs: Any) -> None:
        """One smbus2 i2c_msg: a write of up to 5 bytes or a read of 1 to 255. Several messages
        are one transaction with repeated starts, which the adapter's commands cannot make."""
        if len(i2c_msgs) != 1:
            self._refuse("i2c_rdwr", f"{len(i2c_msgs)} messages in one transaction need repeated starts")
        msg = i2c_msgs[0]
        flags, length = int(msg.flags), int(msg.len)
        if flags & ~_I2C_M_RD:
            self._refuse("i2c_rdwr", f"message flags {flags:#x} are beyond a plain read or write")
        if flags & _I2C_M_RD:
            if not 1 <= length <= _MAX_READ:
                self._refuse("i2c_rdwr", f"a read of {length} bytes is not 1 to {_MAX_READ}")
            data = self._read(msg.addr, 0, length, reg_size=0)
            ctypes.memmove(msg.buf, data, len(data))
        else:
            if length > _MAX_WRITE:
                self._refuse("i2c_rdwr", f"a write of {length} bytes is beyond the {_MAX_WRITE} one adapter write carries")
            self._write(msg.addr, ctypes.string_at(msg.buf, length))
