"""A maker's device library as the adapter: "lib:PATH" over the stand-in maker's library, which
answers with values of its own (PLL at 25 MHz, an EEPROM at 0x57, a PHY at address 3)."""

from __future__ import annotations

import os
from pathlib import Path
from typing import Iterator

import pytest

import merako

MAKER_DIR = os.environ.get("MERAKO_MAKER_DIR", "")
STAND_IN = os.path.join(MAKER_DIR, "libmakerstandin.so")


@pytest.fixture
def maker_log(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Path:
    """The file the stand-in records each call it takes in, one line each."""
    log = tmp_path / "maker.log"
    monkeypatch.setenv("MERAKO_MAKER_LOG", str(log))
    return log


@pytest.fixture
def maker(maker_log: Path) -> Iterator[merako.Device]:
    assert MAKER_DIR, "MERAKO_MAKER_DIR names the folder of the stand-in libraries"
    with merako.open("lib:" + STAND_IN) as device:
        yield device


def test_every_kind_of_operation_reaches_the_makers_adapter(
    maker: merako.Device, maker_log: Path
) -> None:
    assert maker.send("hello") == "OK,MERAKO stand-in adapter of the maker's library\r\n"
    assert maker.pll_get() == 25_000_000
    maker.pll_set(12_345_678)
    assert maker.pll_get() == 12_345_678  # made exactly, where the simulator rounds
    maker.pll_set(25_000_000)
    assert maker.mdio_read(3, 2) == 0x6B10
    maker.mdio_write(3, 4, 0xBEEF)
    assert maker.mdio_read(3, 4) == 0xBEEF
    assert maker.i2c_scan(bus=1) == [0x57]
    assert maker.i2c_read(0x57, 0, count=8) == b"STANDIN1"
    maker.i2c_write(0x57, 0x30, b"\x5a")
    assert maker.i2c_read(0x57, 0x30) == b"\x5a"
    maker.i2c_speed("400k", bus=2)
    maker.mem_write(b"\x11\x22\x33")
    assert maker.mem_read(3) == b"\x11\x22\x33"
    maker.i2c_write_buffer(0x57, 0x48, 3)
    assert maker.i2c_read(0x57, 0x48, count=3) == b"\x11\x22\x33"
    maker.spi_config(khz=1000)
    assert maker.spi_read(3) == b"\xc3\xc4\xc5"
    maker.pins_set({0: "gpio0_out0"})
    maker.voltage("2.5")
    maker.flash_start(200)
    status = maker.send("status")
    for part in ("voltage 2.5v", "spiflash running 200 bytes", "i2c speeds 0 1", "pins 3 0"):
        assert part in status
    maker.flash_stop()
    assert maker.memory_size is None  # the library reports no size
    calls = maker_log.read_text().splitlines()
    for call in ("OpenDevice", "SendCommand pll getfreq", "PutBuffer 3", "GetBuffer 3",
                 "SetExternalPowerLevel_2V5", "SendCommand spiflash stop"):
        assert call in calls


def test_refusals_keep_the_makers_answer(maker: merako.Device) -> None:
    with pytest.raises(merako.Refused) as caught:
        maker.pll_set(0x7FFF_FFFF)
    assert caught.value.answer == "ERR,frequency out of range\r\n"
    # The simulator's EEPROM address is no device here.
    with pytest.raises(merako.Refused, match="nack"):
        maker.i2c_read(0x50, 0)
    assert maker.pll_get() == 25_000_000


def test_close_closes_the_library(maker_log: Path) -> None:
    with merako.open("lib:" + STAND_IN) as device:
        device.pll_get()
    assert maker_log.read_text().splitlines()[-1] == "CloseDevice"


@pytest.mark.parametrize(
    "name, why",
    [
        ("no-such-library.so", "no such file"),
        ("not-a-library.so", "not a shared library"),
        ("libmakerstandin32.so", "a 32-bit library in a 64-bit program"),
        ("libmakerstandin-nosend.so", "no function MERAKO_SendCommand in the library"),
    ],
)
def test_a_library_that_is_no_adapter_is_not_found(name: str, why: str) -> None:
    path = os.path.join(MAKER_DIR, name)
    with pytest.raises(merako.NotFound) as caught:
        merako.open("lib:" + path)
    assert f"lib:{path}: {why}" in str(caught.value)
