"""Registers by name through the maps: reg_read, reg_write, reg_dump and phy_status on the
in-process simulated adapter, with the maps of the source tree (MERAKO_MAPS)."""
import os
import pathlib

import pytest

import merako

SOURCE_MAPS = pathlib.Path(__file__).resolve().parents[2] / "maps" / "devices"


@pytest.fixture
def dev():
    with merako.open("sim", maps=[str(SOURCE_MAPS)]) as device:
        yield device


def test_reg_read_decodes_fields(dev):
    reg = dev.reg_read("sim-temp", "temperature")
    assert reg["device"] == "sim-temp" and reg["register"] == "temperature"
    assert reg["value"] == 0x1980
    assert reg["fields"][0] == {"name": "degrees", "bits": "15:8", "value": 25, "meaning": None}


def test_reg_write_changes_only_the_field(dev):
    dev.i2c_write(0x5D, 0x01, b"\x1f")
    dev.reg_write("sim-regs", "ctrl.mode", "forced")
    assert dev.i2c_read(0x5D, 0x01) == b"\x5f"
    dev.reg_write("sim-regs", "ctrl.enable", 0)
    reg = dev.reg_read("sim-regs", "ctrl")
    assert reg["value"] == 0x5F & ~0x20
    assert [f["meaning"] for f in reg["fields"] if f["name"] in ("mode", "enable")] == ["forced", "off"]


@pytest.mark.parametrize(
    "target, value, cause",
    [
        ("ctrl.mode", 4, "beyond its 2 bits"),
        ("ctrl.mode", "fast", "nor one of"),
        ("id", 1, "read-only"),
    ],
)
def test_reg_write_refusals_are_value_errors(dev, target, value, cause):
    with pytest.raises(ValueError, match=cause):
        dev.reg_write("sim-regs", target, value)


def test_reg_dump_and_phy_status(dev):
    dump = dev.reg_dump("phy@1")
    skipped = {s["register"] for s in dump["skipped"]}
    assert "status" in skipped and "status" not in {r["register"] for r in dump["registers"]}
    assert "status" in {r["register"] for r in dev.reg_dump("phy@1", all=True)["registers"]}
    status = dev.phy_status(1)
    assert status["phy"] == 1
    assert status["summary"].startswith(("link up, ", "link down, "))


def test_bad_map_file_names_file_and_line(tmp_path):
    bad = tmp_path / "bad.yaml"
    bad.write_text("devices:\n  - name: d\n    bus: 1\n    address: 1\n    registers:\n      - {name: r}\n")
    with merako.open("sim", maps=[str(bad)]) as device:
        with pytest.raises(ValueError, match=f"{bad}:6: register r without an address"):
            device.reg_read("d", "r")


def test_phy_mmd_status_decodes_the_clause_45_registers(dev):
    status = dev.phy_mmd_status(1)
    assert status["phy"] == 1
    by_name = {r["register"]: r for r in status["registers"]}
    # The simulated PHY's EEE abilities: 100BASE-TX and 1000BASE-T (docs/simulator.md).
    assert by_name["eee_advertisement"]["mmd"] == 7 and by_name["eee_advertisement"]["address"] == 60
    assert by_name["eee_advertisement"]["value"] == 0x0006
    assert status["summary"] == "EEE: advertised 100BASE-TX 1000BASE-T, link partner 100BASE-TX 1000BASE-T"
    with pytest.raises(ValueError):
        dev.phy_mmd_status(32)
