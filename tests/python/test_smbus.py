"""merako.SMBus: Debian's bme280 driver reading the simulator's environmental sensor, the smbus2
methods against the register device, the refusals that send nothing, and the errnos."""

from __future__ import annotations

import errno
import os
from pathlib import Path
from typing import Any, Callable, Iterator, List

import pytest

import merako

try:
    import bme280
    import smbus2
except ImportError as missing:
    raise ImportError(f"{missing.name} is missing: run scripts/setup (python3-bme280, python3-smbus2)") from missing

SENSOR = 0x76
REGISTERS = 0x5D
ABSENT = 0x33


def simulator() -> merako.Simulator:
    return merako.Simulator(program=os.environ.get("MERAKO_SIM_BIN") or None)


@pytest.fixture(params=["sim", "tcp"])
def device(request: pytest.FixtureRequest) -> Iterator[merako.Device]:
    """The simulated adapter in-process, then merako-sim over TCP."""
    if request.param == "sim":
        with merako.open("sim") as dev:
            yield dev
    else:
        with simulator() as sim, merako.open(sim.adapter) as dev:
            yield dev


def sent(trace: Path) -> List[str]:
    """The commands a trace file shows, as sent."""
    if not trace.exists():
        return []
    lines = trace.read_text(encoding="utf-8").splitlines()
    return [line.split("\t")[2] for line in lines if "\tMERAKO_SendCommand\t" in line]


@pytest.fixture
def traced(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Iterator[Any]:
    """An SMBus on bus 1 of an in-process adapter whose calls go to a trace file."""
    trace = tmp_path / "trace.log"
    monkeypatch.setenv("MERAKO_TRACE", str(trace))
    with merako.SMBus(1, "sim") as bus:
        bus.trace = trace
        yield bus


# -- the driver, unchanged --------------------------------------------------------------------


def test_the_bme280_driver_reads_the_documented_values(device: merako.Device) -> None:
    with merako.SMBus(1, device) as bus:
        calibration = bme280.load_calibration_params(bus, SENSOR)
        assert (calibration.dig_T1, calibration.dig_T2, calibration.dig_T3) == (27504, 26435, -1000)
        assert (calibration.dig_H4, calibration.dig_H5, calibration.dig_H6) == (324, 50, 30)
        reading = bme280.sample(bus, SENSOR, calibration)
    assert reading.temperature == pytest.approx(25.00, abs=0.005)
    assert reading.pressure == pytest.approx(1013.25, abs=0.005)
    assert reading.humidity == pytest.approx(45.0, abs=0.05)
    # The forced measurement is over: the sensor is back asleep.
    assert device.i2c_read(SENSOR, 0xF4) == b"\x24"


def test_the_driver_reads_the_skip_values_of_a_sensor_never_started(device: merako.Device) -> None:
    with merako.SMBus(1, device) as bus:
        block = bus.read_i2c_block_data(SENSOR, 0xF7, 8)
    assert block == [0x80, 0, 0, 0x80, 0, 0, 0x80, 0]


# -- the methods against the register device --------------------------------------------------

def read_messages(bus: Any, register: int, count: int) -> List[int]:
    """A register read as two one-message transfers: the pointer, then the bytes."""
    bus.i2c_rdwr(smbus2.i2c_msg.write(REGISTERS, [register]))
    message = smbus2.i2c_msg.read(REGISTERS, count)
    bus.i2c_rdwr(message)
    return list(message)


# (what it does, then what reads back, then the commands it sent)
METHODS: List[Any] = [
    pytest.param(
        lambda bus: bus.write_byte_data(REGISTERS, 0x10, 0xAB),
        lambda bus: bus.read_byte_data(REGISTERS, 0x10),
        0xAB,
        ["i2c write 1,0x5d,0x10,0xab", "i2c write 1,0x5d,0x10", "i2c read 1,0x5d,1"],
        id="byte_data",
    ),
    pytest.param(
        lambda bus: bus.write_word_data(REGISTERS, 0x20, 0x1234),
        lambda bus: (bus.read_word_data(REGISTERS, 0x20), bus.read_i2c_block_data(REGISTERS, 0x20, 2)),
        (0x1234, [0x34, 0x12]),  # low byte first, as SMBus sends a word
        ["i2c write 1,0x5d,0x20,0x34,0x12", "i2c write 1,0x5d,0x20", "i2c read 1,0x5d,2",
         "i2c write 1,0x5d,0x20", "i2c read 1,0x5d,2"],
        id="word_data",
    ),
    pytest.param(
        lambda bus: bus.write_i2c_block_data(REGISTERS, 0x30, [1, 2, 3, 4]),
        lambda bus: bus.read_i2c_block_data(REGISTERS, 0x30, 4),
        [1, 2, 3, 4],
        ["i2c write 1,0x5d,0x30,0x1,0x2,0x3,0x4", "i2c write 1,0x5d,0x30", "i2c read 1,0x5d,4"],
        id="i2c_block_data",
    ),
    pytest.param(
        lambda bus: bus.write_block_data(REGISTERS, 0x40, [7, 8, 9]),
        lambda bus: bus.read_i2c_block_data(REGISTERS, 0x40, 4),
        [3, 7, 8, 9],  # the count, then the bytes
        ["i2c write 1,0x5d,0x40,0x3,0x7,0x8,0x9", "i2c write 1,0x5d,0x40", "i2c read 1,0x5d,4"],
        id="block_data",
    ),
    pytest.param(
        lambda bus: bus.write_byte(REGISTERS, 0x00),
        lambda bus: bus.read_byte(REGISTERS),
        0x5A,  # the ID register the pointer was set to
        ["i2c write 1,0x5d,0x0", "i2c read 1,0x5d,1"],
        id="byte",
    ),
    pytest.param(
        lambda bus: bus.write_quick(REGISTERS),
        lambda bus: None,
        None,
        ["i2c write 1,0x5d"],
        id="quick",
    ),
    pytest.param(
        lambda bus: bus.i2c_rdwr(smbus2.i2c_msg.write(REGISTERS, [0x50, 0xC0, 0xDE])),
        lambda bus: read_messages(bus, 0x50, 2),
        [0xC0, 0xDE],
        ["i2c write 1,0x5d,0x50,0xc0,0xde", "i2c write 1,0x5d,0x50", "i2c read 1,0x5d,2"],
        id="i2c_rdwr_one_message",
    ),
]


@pytest.mark.parametrize("write, read, expected, commands", METHODS)
def test_each_method_is_the_adapters_i2c_commands(
    traced: Any, write: Callable, read: Callable, expected: Any, commands: List[str]
) -> None:
    assert write(traced) is None
    assert read(traced) == expected
    assert sent(traced.trace) == [command + "\\r\\n" for command in commands]


def test_the_methods_over_tcp_too(device: merako.Device) -> None:
    with merako.SMBus(1, device) as bus:
        bus.write_i2c_block_data(0x50, 0x08, [0x11, 0x22, 0x33])
        assert bus.read_i2c_block_data(0x50, 0x08, 3) == [0x11, 0x22, 0x33]
        assert bus.read_word_data(0x50, 0x09) == 0x3322
        assert bus.read_byte_data(SENSOR, 0xD0) == 0x60


# -- what the adapter cannot do: refused, nothing sent ----------------------------------------

REFUSALS: List[Any] = [
    pytest.param(lambda bus: bus.process_call(REGISTERS, 0x10, 0x1234), "process_call", id="process_call"),
    pytest.param(lambda bus: bus.read_block_data(REGISTERS, 0x10), "read_block_data", id="read_block_data"),
    pytest.param(lambda bus: bus.block_process_call(REGISTERS, 0x10, [1, 2]), "block_process_call",
                 id="block_process_call"),
    pytest.param(lambda bus: bus.write_i2c_block_data(REGISTERS, 0x10, [1, 2, 3, 4, 5]), "write_i2c_block_data",
                 id="i2c_block_of_5"),
    pytest.param(lambda bus: bus.write_block_data(REGISTERS, 0x10, [1, 2, 3, 4]), "write_block_data",
                 id="block_of_4"),
    pytest.param(lambda bus: bus.i2c_rdwr(smbus2.i2c_msg.write(REGISTERS, [0]), smbus2.i2c_msg.read(REGISTERS, 1)),
                 "i2c_rdwr", id="combined_messages"),
    pytest.param(lambda bus: bus.i2c_rdwr(smbus2.i2c_msg.write(REGISTERS, [0, 1, 2, 3, 4, 5])), "i2c_rdwr",
                 id="rdwr_write_of_6"),
]


@pytest.mark.parametrize("call, method", REFUSALS)
def test_what_the_adapter_cannot_do_is_refused_and_nothing_sent(traced: Any, call: Callable, method: str) -> None:
    with pytest.raises(NotImplementedError, match=f"SMBus.{method}:"):
        call(traced)
    assert sent(traced.trace) == []
    # The register the refused calls aimed at is as it was.
    assert traced.read_byte_data(REGISTERS, 0x10) == 0


# -- errors as drivers expect them ------------------------------------------------------------


def test_a_device_that_does_not_answer_is_enxio(device: merako.Device) -> None:
    with merako.SMBus(1, device) as bus:
        for call in (lambda: bus.read_byte_data(ABSENT, 0), lambda: bus.write_byte(ABSENT, 1),
                     lambda: bus.write_quick(ABSENT), lambda: bus.read_i2c_block_data(ABSENT, 0, 4)):
            with pytest.raises(OSError) as failure:
                call()
            assert failure.value.errno == errno.ENXIO
            assert "0x33" in failure.value.strerror


def test_a_link_that_fails_is_eio_or_etimedout(start_sim: Callable) -> None:
    server = start_sim()
    with merako.open(server.adapter) as dev, merako.SMBus(1, dev) as bus:
        assert bus.read_byte_data(SENSOR, 0xD0) == 0x60
        server.kill()
        with pytest.raises(OSError) as failure:
            bus.read_byte_data(SENSOR, 0xD0)
    assert failure.value.errno in (errno.EIO, errno.ETIMEDOUT)
    assert isinstance(failure.value.__cause__, merako.NotResponding)


ARGUMENTS: List[Any] = [
    pytest.param(lambda bus: bus.read_i2c_block_data(REGISTERS, 0, 33), ValueError,
                 "Desired block length over 32 bytes", id="read_length_33"),
    pytest.param(lambda bus: bus.read_i2c_block_data(REGISTERS, 0, 0), ValueError, "block length 0", id="length_0"),
    pytest.param(lambda bus: bus.write_i2c_block_data(REGISTERS, 0, [0] * 33), ValueError,
                 "Data length cannot exceed 32 bytes", id="write_33"),
    pytest.param(lambda bus: bus.write_block_data(REGISTERS, 0, [0] * 33), ValueError,
                 "Data length cannot exceed 32 bytes", id="block_33"),
    pytest.param(lambda bus: bus.read_byte_data(REGISTERS, 256), ValueError, "register 256", id="register_256"),
    pytest.param(lambda bus: bus.write_byte_data(REGISTERS, 0, -1), ValueError, "value -1", id="value_negative"),
    pytest.param(lambda bus: bus.write_word_data(REGISTERS, 0, 0x10000), ValueError, "value 65536", id="word_17_bits"),
    pytest.param(lambda bus: bus.write_i2c_block_data(REGISTERS, 0, [0x100]), ValueError, "data byte 256",
                 id="data_byte_256"),
    pytest.param(lambda bus: bus.read_byte(0x80), OSError, "0x80", id="address_8_bits"),
    pytest.param(lambda bus: bus.read_byte_data(REGISTERS, 1.0), TypeError, "float", id="register_float"),
]


@pytest.mark.parametrize("call, exception, text", ARGUMENTS)
def test_an_argument_beyond_its_field_sends_nothing(traced: Any, call: Callable, exception: type, text: str) -> None:
    with pytest.raises(exception, match=text) as failure:
        call(traced)
    if exception is OSError:
        assert failure.value.errno == errno.EINVAL  # as the kernel refuses such an address
    assert sent(traced.trace) == []


def test_pec_cannot_be_enabled(traced: Any) -> None:
    assert traced.pec == 0
    with pytest.raises(OSError, match="SMBUS_PEC"):
        traced.pec = 1
    traced.pec = 0
    assert traced.pec == 0
    assert not traced.funcs & merako._smbus.I2cFunc.SMBUS_PEC
    assert traced.funcs & merako._smbus.I2cFunc.SMBUS_READ_I2C_BLOCK


# -- opening and closing ----------------------------------------------------------------------


def test_a_given_device_stays_open_an_own_one_is_closed() -> None:
    with merako.open("sim") as dev:
        with merako.SMBus(1, dev) as bus:
            assert bus.fd is dev
        assert bus.fd is None
        assert not dev.closed
        assert dev.i2c_read(REGISTERS, 0) == b"\x5a"
    with merako.SMBus(2, "sim") as bus:
        own = bus.fd
        assert bus.read_byte_data(0x68, 3) == 5  # the clock on bus 2
    assert own.closed
    with pytest.raises(OSError) as failure:
        bus.read_byte_data(0x68, 3)
    assert failure.value.errno == errno.EBADF


def test_opening(monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setenv("MERAKO_DEVICE", "sim")
    with merako.SMBus(1) as bus:  # MERAKO_DEVICE's adapter
        assert bus.read_byte_data(SENSOR, 0xD0) == 0x60
    bus = merako.SMBus()
    assert bus.fd is None
    bus.open(1)
    assert bus.read_byte_data(REGISTERS, 0) == 0x5A
    bus.close()
    with pytest.raises(FileNotFoundError):
        merako.SMBus(3, "sim")
    with pytest.raises(TypeError):
        merako.SMBus(1.5, "sim")
    with pytest.raises(TypeError, match="adapter"):
        merako.SMBus(1, 42)
    with pytest.raises(OSError) as failure:
        merako.SMBus(1, "tcp:127.0.0.1:1")
    assert failure.value.errno == errno.ENODEV
    assert "127.0.0.1:1" in failure.value.strerror
