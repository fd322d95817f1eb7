"""Parameter types across the methods: an integer parameter takes an integer and nothing else
(no float, no bool), words are case-blind, and sizes come from the buffer, never from len()."""

from __future__ import annotations

import pytest

import merako

# A wrong type is a TypeError, a right type out of range a ValueError; either way nothing is sent.
REFUSED = [
    ("pin_function slot unoffered", lambda d: merako.pin_function(0, 99), ValueError),
    ("pin_function slot negative", lambda d: merako.pin_function(0, -1), ValueError),
    ("pin_function slot bool", lambda d: merako.pin_function(0, True), TypeError),
    ("pin_function slot float", lambda d: merako.pin_function(0, 3.0), TypeError),
    ("pin_function pin bool", lambda d: merako.pin_function(False, "gpio0_out0"), TypeError),
    ("pins_set slot unoffered", lambda d: d.pins_set({0: 99}), ValueError),
    ("pins_set slot bool", lambda d: d.pins_set({0: True}), TypeError),
    ("i2c_speed float hertz", lambda d: d.i2c_speed(100000.0), TypeError),
    ("i2c_speed bool", lambda d: d.i2c_speed(True), TypeError),
    ("i2c_speed other hertz", lambda d: d.i2c_speed(200_000), ValueError),
    ("i2c_speed bus bool", lambda d: d.i2c_speed("1m", bus=True), TypeError),
    ("mdio_read phy bool", lambda d: d.mdio_read(True, 0), TypeError),
    ("mdio_write value float", lambda d: d.mdio_write(1, 4, 1.0), TypeError),
    ("mdio_write value bool", lambda d: d.mdio_write(1, 4, False), TypeError),
    ("mem_read count bool", lambda d: d.mem_read(True), TypeError),
    ("mem_write offset float", lambda d: d.mem_write(b"x", offset=0.0), TypeError),
    ("mem_write verify word", lambda d: d.mem_write(b"x", verify="yes"), TypeError),
    ("i2c_read count bool", lambda d: d.i2c_read(0x50, 0, count=True), TypeError),
    ("i2c_read slave float", lambda d: d.i2c_read(80.0, 0), TypeError),
    ("i2c_read split word", lambda d: d.i2c_read(0x50, 0, count=300, split="yes"), TypeError),
    ("i2c_write reg bool", lambda d: d.i2c_write(0x50, True, b"1"), TypeError),
    ("i2c_write_buffer count float", lambda d: d.i2c_write_buffer(0x50, 0, 2.0), TypeError),
    ("i2c_scan bus bool", lambda d: d.i2c_scan(bus=True), TypeError),
    ("spi_config khz bool", lambda d: d.spi_config(khz=True), TypeError),
    ("spi_config khz float", lambda d: d.spi_config(khz=1000.0), TypeError),
    ("spi_config flag word", lambda d: d.spi_config(cs_high="no"), TypeError),
    ("spi_config flag beyond 1", lambda d: d.spi_config(lsb_first=2), ValueError),
    ("spi_read count float", lambda d: d.spi_read(2.0), TypeError),
    ("pll_set float", lambda d: d.pll_set(1e7), TypeError),
    ("pll_set bool", lambda d: d.pll_set(True), TypeError),
    ("flash_start bool", lambda d: d.flash_start(True), TypeError),
    ("flash_load verify word", lambda d: d.flash_load(b"x", verify="yes"), TypeError),
    ("voltage int", lambda d: d.voltage(3), TypeError),
    ("voltage bool", lambda d: d.voltage(True), TypeError),
    ("voltage None", lambda d: d.voltage(None), TypeError),
    ("voltage other float", lambda d: d.voltage(5.0), ValueError),
    ("voltage other word", lambda d: d.voltage("3v"), ValueError),
    ("send bytes", lambda d: d.send(b"hello"), TypeError),
]


@pytest.mark.parametrize("call, exception", [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_a_wrong_type_or_value_sends_nothing(dev: merako.Device, call, exception: type) -> None:
    dev.pll_set(10_000_000)
    dev.mem_write(b"\xaa")
    before = dev.send("status")
    with pytest.raises(exception) as caught:
        call(dev)
    assert type(caught.value) is exception
    assert str(caught.value)
    assert dev.send("status") == before
    assert dev.mem_read(1) == b"\xaa"
    assert dev.pll_get() == 10_000_000
    assert dev.mdio_read(1, 4) == 0x01E1


def test_the_voltage_takes_words_in_any_case_and_its_floats(dev: merako.Device) -> None:
    for level, shown in (
        ("OFF", "off"),
        ("3.3", "3.3"),
        ("Off", "off"),
        (2.5, "2.5"),
        ("1.8", "1.8"),
        (3.3, "3.3"),
        (1.8, "1.8"),
        ("off", "off"),
    ):
        dev.voltage(level)
        assert f"voltage {shown}" in dev.send("status"), level


def test_speed_words_in_any_case_and_integer_hertz(dev: merako.Device) -> None:
    for speed in ("1M", "400K", "100k", 1_000_000, 400_000, 100_000):
        dev.i2c_speed(speed, bus=2)


def test_pin_functions_by_their_names_as_listed(dev: merako.Device) -> None:
    # The names are those merako pins list shows, typographic quotes and all, in any case.
    assert merako.pin_function(0, "Logic \u201c0\u201d") == 1
    assert merako.pin_function(0, "LOGIC \u201c1\u201d") == 2
    assert merako.pin_function(0, "2") == merako.pin_function(0, 2) == 2
    dev.pins_set({0: "Logic \u201c0\u201d", 1: "logic \u201c1\u201d", 2: 3})
    pins = dev.send("status").split("pins ")[1].split(",")[0].split()
    assert pins[:3] == ["1", "2", "3"]
    with pytest.raises(ValueError, match="offers no"):
        merako.pin_function(0, 'Logic "0"')  # straight quotes are another name


class LyingBytes(bytes):
    def __len__(self) -> int:
        return super().__len__() + 133


class LyingBytearray(bytearray):
    def __len__(self) -> int:
        return super().__len__() + 133


@pytest.mark.parametrize("kind", [LyingBytes, LyingBytearray])
def test_sizes_come_from_the_buffer_not_from_len(dev: merako.Device, kind: type) -> None:
    dev.mem_write(bytes(300))
    dev.mem_write(kind(b"abc"), offset=7)
    assert dev.mem_read(300) == bytes(7) + b"abc" + bytes(290)
    dev.mem_write(bytes(300))
    assert dev.flash_load(kind(b"xyz")) == 3
    assert dev.mem_read(300) == b"xyz" + bytes(297)
    dev.mem_write(kind(b"pq"), verify=True)
    dev.flash_load(kind(b"pq"), verify=True)
    # One register written, the next left as it was (erased).
    dev.i2c_write(0x50, 0x40, kind(b"\x5a"))
    assert dev.i2c_read(0x50, 0x40, count=2) == b"\x5a\xff"
