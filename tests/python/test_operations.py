"""The package's operations against the simulated adapter, in-process and over TCP."""

from __future__ import annotations

import array
import os
import threading
from pathlib import Path

import pytest

import merako

MiB = 1024 * 1024


def test_send_returns_the_whole_answer(dev: merako.Device) -> None:
    assert dev.send("hello").startswith("OK")
    # A long answer comes back whole, line ends and all.
    answer = dev.send("help")
    assert answer.endswith("\r\n") and len(answer) > 100
    assert "pll setfreq" in answer


def test_memory_round_trip_with_any_bytes_like(dev: merako.Device) -> None:
    assert dev.memory_size == 32 * MiB
    pattern = bytes(range(256)) * 16
    cases = [
        (pattern, 0),
        (bytearray(b"\x01\x02\x03"), 5000),
        (memoryview(pattern)[10:20], 7),  # a read-only slice of a bytes object
        (memoryview(bytearray(pattern))[3:9], 100),  # a writable slice
        (array.array("H", [0x1234, 0xABCD]), 33 * 1000),  # items wider than a byte
    ]
    for data, offset in cases:
        dev.mem_write(data, offset=offset)
        expected = memoryview(data).tobytes()
        assert dev.mem_read(len(expected), offset=offset) == expected
    # The last byte of the buffer, and a read straight into a caller's buffer.
    dev.mem_write(b"\xee", offset=32 * MiB - 1)
    assert dev.mem_read(1, offset=32 * MiB - 1) == b"\xee"
    into = bytearray(3)
    assert dev.mem_read_into(into, offset=5000) == 3
    assert into == b"\x01\x02\x03"
    words = array.array("H", [0, 0])
    assert dev.mem_read_into(words, offset=33 * 1000) == 4
    assert words.tolist() == [0x1234, 0xABCD]
    result = dev.mem_read(4)
    assert type(result) is bytes


def test_the_whole_memory_in_one_call(dev: merako.Device) -> None:
    data = os.urandom(32 * MiB)
    dev.mem_write(data)
    assert dev.mem_read(32 * MiB) == data


def test_i2c(dev: merako.Device) -> None:
    assert dev.i2c_scan(bus=1) == [0x48, 0x50, 0x5D, 0x76]
    assert dev.i2c_scan(bus=2) == [0x51, 0x68]
    dev.i2c_write(0x50, 0x10, b"\xde\xad", bus=1, reg_size=1)
    assert dev.i2c_read(0x50, 0x10, count=2, bus=1, reg_size=1) == b"\xde\xad"
    assert dev.i2c_read(0x50, 0x12) == b"\xff"  # erased
    # Two-byte register addresses on the 32 KiB EEPROM of bus 2.
    dev.i2c_write(0x51, 0x1234, bytearray(b"\x42"), bus=2, reg_size=2)
    assert dev.i2c_read(0x51, 0x1234, count=1, bus=2, reg_size=2) == b"\x42"
    # The temperature sensor, read-only, 25.5 degC.
    assert dev.i2c_read(0x48, 0, count=2) == b"\x19\x80"
    for speed in ("100k", "400k", "1m", 400_000):
        dev.i2c_speed(speed, bus=2)
    # The memory buffer's first bytes, after the register address, to the EEPROM.
    dev.mem_write(b"\x11\x22\x33")
    dev.i2c_write_buffer(0x50, 0x20, 3)
    assert dev.i2c_read(0x50, 0x20, count=3) == b"\x11\x22\x33"


def test_spi(dev: merako.Device) -> None:
    assert dev.spi_read(4) == b"\x00\x01\x02\x03"
    dev.spi_config(lsb_first=True, khz=2000)
    assert dev.spi_read(4) == bytes([0, 128, 64, 192])
    dev.spi_config(cs_high=True)
    assert dev.spi_read(2) == b"\xff\xff"
    dev.spi_config()
    assert dev.spi_read(1) == b"\x00"


def test_mdio_and_pll(dev: merako.Device) -> None:
    assert dev.mdio_read(1, 0) == 0x1140
    assert dev.mdio_read(1, 2) == 0x0D4A
    dev.mdio_write(1, 4, 0xFFFF)
    assert dev.mdio_read(1, 4) == 0xFFFF
    assert dev.mdio_read(7, 0) == 0xFFFF  # no PHY there
    assert dev.pll_get() == 100_000_000
    dev.pll_set(10_000_000)
    assert dev.pll_get() == 10_000_000
    dev.pll_set(123_456_789)
    assert abs(dev.pll_get() - 123_456_789) < 1_000_000


def test_voltage_pins_and_flash(dev: merako.Device) -> None:
    for word, shown in (("3.3", "3.3"), ("1.8", "1.8"), ("2.5", "2.5"), ("off", "off")):
        dev.voltage(word)
        assert f"voltage {shown}" in dev.send("status")
    # By name in any case, by slot, and as pairs in the order given.
    dev.pins_set({3: "mdio_data", 2: 11})
    dev.pins_set([(0, "gpio0_out0"), (15, "PLL Out")])
    pins = dev.send("status").split("pins ")[1].split(",")[0].split()
    assert pins[:4] == ["3", "0", "11", "11"] and pins[15] == "6"
    assert merako.pin_function(1, "PLL OUT") == 6
    image = bytes(range(200))
    assert dev.flash_load(image) == 200
    dev.flash_start(200)
    assert "spiflash running 200 bytes" in dev.send("status")
    dev.flash_stop()
    assert "stopped" in dev.send("status")


def test_two_adapters_at_once(sim_server) -> None:
    # Two in-process adapters are two adapters, and one over TCP beside them.
    with merako.open("sim") as a, merako.open("sim") as b, merako.open(sim_server.adapter) as c:
        a.mdio_write(1, 4, 0x1111)
        c.mdio_write(1, 4, 0x3333)
        assert (a.mdio_read(1, 4), b.mdio_read(1, 4), c.mdio_read(1, 4)) == (0x1111, 0x01E1, 0x3333)
        a.mem_write(b"a")
        assert b.mem_read(1) == b"\x00" and c.mem_read(1) == b"\x00"
        assert (a.adapter, c.adapter) == ("sim", sim_server.adapter)


def test_devices_in_threads_at_once(start_sim) -> None:
    # Each thread drives its own adapter; the calls run without the GIL, side by side.
    adapters = ["sim", "sim", start_sim().adapter, start_sim().adapter]
    failures = []

    def drive(adapter: str, value: int) -> None:
        try:
            with merako.open(adapter) as dev:
                block = bytes([value]) * 65536
                for round in range(20):
                    dev.mdio_write(1, 4, value + round)
                    assert dev.mdio_read(1, 4) == value + round
                    dev.mem_write(block, offset=round * 65536)
                    assert dev.mem_read(65536, offset=round * 65536) == block
        except BaseException as error:  # noqa: B036 - reported by the main thread
            failures.append((adapter, error))

    threads = [threading.Thread(target=drive, args=(a, 16 * i)) for i, a in enumerate(adapters)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_one_device_shared_by_threads_stays_consistent() -> None:
    # The package's lock lets threads share a device; each answer is its own request's.
    with merako.open("sim") as dev:
        failures = []

        def drive(reg: int) -> None:
            for value in range(200):
                dev.mdio_write(1, reg, value * reg)
                if dev.mdio_read(1, reg) != value * reg:
                    failures.append(reg)

        threads = [threading.Thread(target=drive, args=(reg,)) for reg in (7, 9, 16, 18)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert failures == []


def test_close_and_context_manager() -> None:
    dev = merako.open("sim")
    with dev as same:
        assert same is dev and not dev.closed
    assert dev.closed
    dev.close()  # twice is harmless
    with pytest.raises(merako.Error, match="closed"):
        dev.mdio_read(1, 0)


def test_none_means_the_environment(monkeypatch, sim_server) -> None:
    monkeypatch.setenv("MERAKO_DEVICE", sim_server.adapter)
    with merako.open() as dev:
        assert dev.adapter == sim_server.adapter
        dev.pll_set(10_000_000)
    with merako.open(sim_server.adapter) as dev:
        assert dev.pll_get() == 10_000_000


def eeprom_pattern(dev: merako.Device, start: int, size: int) -> bytes:
    """Fills the 32 KiB EEPROM of bus 2 from start with a pattern, a page (64 bytes) at a time
    through the memory buffer, and returns the pattern."""
    pattern = bytes((7 * i + 3) & 0xFF for i in range(size))
    for page in range(0, size, 64):
        dev.mem_write(pattern[page : page + 64])
        dev.i2c_write_buffer(0x51, start + page, min(64, size - page), bus=2, reg_size=2)
    return pattern


def test_a_split_i2c_read_is_consecutive_reads(dev: merako.Device) -> None:
    pattern = eeprom_pattern(dev, 0x0400, 1024)
    assert dev.i2c_read(0x51, 0x0400, count=1000, bus=2, reg_size=2, split=True) == pattern[:1000]
    # Up to 255, split changes nothing.
    assert dev.i2c_read(0x51, 0x0400, count=255, bus=2, reg_size=2, split=True) == pattern[:255]
    assert dev.i2c_read(0x51, 0x040A, count=3, bus=2, reg_size=2, split=True) == pattern[10:13]


def test_a_split_read_moves_at_most_255_bytes_a_read(monkeypatch, tmp_path: Path) -> None:
    trace = tmp_path / "trace.txt"
    monkeypatch.setenv("MERAKO_TRACE", str(trace))
    with merako.open("sim") as dev:
        pattern = eeprom_pattern(dev, 0x0400, 1024)
        assert dev.i2c_read(0x51, 0x0401, count=1000, bus=2, reg_size=2, split=True) == pattern[1:1001]
    # Each read sets its register first: 0x401, then 255 further each time.
    commands = [line.split("\t")[2] for line in trace.read_text().splitlines()]
    reads = [c.replace("\\r\\n", "") for c in commands if c.startswith("i2c read")]
    assert reads == ["i2c read 2,0x51,255"] * 3 + ["i2c read 2,0x51,235"]
    addresses = [c.replace("\\r\\n", "") for c in commands if c.startswith("i2c write 2,0x51,0x")]
    assert addresses[-4:] == [
        "i2c write 2,0x51,0x4,0x1",
        "i2c write 2,0x51,0x5,0x0",
        "i2c write 2,0x51,0x5,0xff",
        "i2c write 2,0x51,0x6,0xfe",
    ]


SPLIT_REFUSED = [
    ("beyond 255 without split", dict(count=256), "split"),
    ("no register address", dict(count=300, reg_size=0, reg=0, split=True), "reg_size"),
    ("past the last register", dict(count=300, reg=0xFF00, split=True), "0x1002b"),
]


@pytest.mark.parametrize("options, words", [c[1:] for c in SPLIT_REFUSED], ids=[c[0] for c in SPLIT_REFUSED])
def test_a_split_read_that_cannot_be_made_sends_nothing(
    dev: merako.Device, options: dict, words: str
) -> None:
    arguments = dict(slave=0x51, reg=0x0400, bus=2, reg_size=2)
    arguments.update(options)
    dev.pll_set(10_000_000)
    before = dev.send("status")
    with pytest.raises(ValueError, match=words):
        dev.i2c_read(**arguments)
    assert dev.send("status") == before


def test_trace_appends_a_line_per_call(monkeypatch, tmp_path: Path) -> None:
    trace = tmp_path / "trace.txt"
    trace.write_text("kept\n")
    monkeypatch.setenv("MERAKO_TRACE", str(trace))
    with merako.open("sim") as dev:
        dev.mdio_read(1, 0)
        dev.pll_get()
    lines = trace.read_text().splitlines()
    assert lines[0] == "kept"
    assert any("mdio read 1,0" in line for line in lines)
    assert any("pll" in line for line in lines[2:])
    monkeypatch.delenv("MERAKO_TRACE")
    with merako.open("sim") as dev:
        dev.mdio_read(1, 0)
    assert trace.read_text().splitlines() == lines
