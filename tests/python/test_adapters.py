"""merako.adapters(): what the machine can open, through libmerako's listing, with and without
a probe."""

from __future__ import annotations

import os
from pathlib import Path

import pytest

import merako


def fake_usb_port(root: Path) -> None:
    """A sysfs tree with one USB ACM port, laid out as the kernel lays it out."""
    usb = root / "devices" / "usb1" / "1-2"
    interface = usb / "1-2:1.0"
    tty = interface / "tty" / "ttyACM0"
    tty.mkdir(parents=True)
    for name, text in (("idVendor", "1234"), ("idProduct", "5678"), ("manufacturer", "Maker"),
                       ("product", "Product"), ("serial", "ABC")):
        (usb / name).write_text(text + "\n")
    drivers = root / "bus" / "usb" / "drivers" / "cdc_acm"
    drivers.mkdir(parents=True)
    (interface / "driver").symlink_to(os.path.relpath(drivers, interface))
    (tty / "uevent").write_text("MAJOR=166\nMINOR=0\nDEVNAME=merako-no-such-tty\n")
    (tty / "device").symlink_to(os.path.relpath(interface, tty))
    (root / "class" / "tty").mkdir(parents=True)
    (root / "class" / "tty" / "ttyACM0").symlink_to(os.path.relpath(tty, root / "class" / "tty"))


@pytest.fixture
def machine(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Path:
    """This process's listing reads a made-up sysfs and two maker's libraries, one there."""
    fake_usb_port(tmp_path / "sys")
    library = tmp_path / "libmaker.so"
    library.write_text("not a library")
    monkeypatch.setenv("MERAKO_SYSFS", str(tmp_path / "sys"))
    monkeypatch.setenv("MERAKO_MAKER_LIBRARIES", f"{library}:/nonexistent/libother.so")
    return library


def test_adapters_are_listed_without_a_probe(machine: Path) -> None:
    found = merako.adapters()
    assert [a.adapter for a in found] == [
        "sim",
        "serial:/dev/merako-no-such-tty",
        f"lib:{machine}",
        "lib:/nonexistent/libother.so",
    ]
    assert [a.kind for a in found] == ["sim", "serial", "lib", "lib"]
    port = found[1]
    assert port.description == "USB 1234:5678 Maker Product serial ABC"
    assert (port.usb_vendor, port.usb_product) == (0x1234, 0x5678)
    assert (port.manufacturer, port.product, port.serial_number, port.driver) == (
        "Maker",
        "Product",
        "ABC",
        "cdc_acm",
    )
    assert found[0].usb_vendor is None
    assert found[2].description == "a maker's library"
    assert found[3].description == "a maker's library: no such file"
    assert all(a.probe is None and a.answered is None for a in found)


def test_a_probe_says_what_answered(machine: Path) -> None:
    found = {a.adapter: a for a in merako.adapters(probe=True)}
    sim = found["sim"]
    assert (sim.answered, sim.probe) == (True, "simulated mem=33554432")
    # The adapter string a listing gives is the one open() takes.
    with merako.open(sim.adapter) as device:
        assert "OK" in device.send("hello")
    port = found["serial:/dev/merako-no-such-tty"]
    assert port.answered is False
    assert "no such file" in port.probe
    for library in (f"lib:{machine}", "lib:/nonexistent/libother.so"):
        assert found[library].answered is False
        assert found[library].probe


def test_no_libraries_named(monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.delenv("MERAKO_MAKER_LIBRARIES", raising=False)
    found = merako.adapters()
    assert found[0].adapter == "sim"
    assert not [a for a in found if a.kind == "lib"]


def test_the_stand_in_library_opens_in_a_probe(monkeypatch: pytest.MonkeyPatch) -> None:
    maker_dir = os.environ.get("MERAKO_MAKER_DIR", "")
    assert maker_dir, "MERAKO_MAKER_DIR names the folder of the stand-in libraries"
    standin = os.path.join(maker_dir, "libmakerstandin.so")
    monkeypatch.setenv("MERAKO_MAKER_LIBRARIES", standin)
    (listed,) = [a for a in merako.adapters(probe=True) if a.kind == "lib"]
    assert listed == merako.Adapter(
        adapter=f"lib:{standin}",
        kind="lib",
        description="a maker's library",
        probe="opened",
        answered=True,
    )
