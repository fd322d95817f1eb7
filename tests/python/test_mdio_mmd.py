"""Clause 45 MMD registers through registers 13 and 14 of the simulated PHY."""

import pytest

import merako


def test_mmd_registers_read_write_and_the_commands_sent(tmp_path, monkeypatch) -> None:
    trace = tmp_path / "trace"
    monkeypatch.setenv("MERAKO_TRACE", str(trace))
    with merako.open("sim") as dev:
        assert dev.mdio_mmd_read(1, 1, 2) == 0x0D4A
        assert dev.mdio_mmd_read(1, 1, 3) == 0x5C21
        assert dev.mdio_mmd_read(1, 3, 20) == 0x0006
        dev.mdio_mmd_write(1, 7, 60, 0x0002)
        assert dev.mdio_mmd_read(1, 7, 60) == 0x0002
        assert dev.mdio_mmd_read(1, 30, 0xFFFF) == 0  # no such device: reads 0
        assert dev.mdio_mmd_read(5, 1, 2) == 0xFFFF  # no PHY there
    sent = [line.split("\t")[2] for line in trace.read_text().splitlines() if "\tMERAKO_SendCommand\t" in line]
    assert sent[12:16] == [
        "mdio write 1,13,7\\r\\n",
        "mdio write 1,14,60\\r\\n",
        "mdio write 1,13,16391\\r\\n",
        "mdio write 1,14,2\\r\\n",
    ]


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda d: d.mdio_mmd_read(1, True, 0), TypeError),
        (lambda d: d.mdio_mmd_read(1, 3, 20.0), TypeError),
        (lambda d: d.mdio_mmd_write(1, 7, 60, "2"), TypeError),
        (lambda d: d.mdio_mmd_read(1, 32, 0), ValueError),
        (lambda d: d.mdio_mmd_read(1, 3, 0x10000), ValueError),
        (lambda d: d.mdio_mmd_read(1, 3, -1), ValueError),
        (lambda d: d.mdio_mmd_write(32, 7, 60, 0), ValueError),
        (lambda d: d.mdio_mmd_write(1, 7, 60, 0x10000), ValueError),
    ],
)
def test_mmd_arguments_refused_before_anything_is_sent(call, error, tmp_path, monkeypatch) -> None:
    trace = tmp_path / "trace"
    monkeypatch.setenv("MERAKO_TRACE", str(trace))
    with merako.open("sim") as dev:
        before = trace.read_text() if trace.exists() else ""
        with pytest.raises(error):
            call(dev)
        after = trace.read_text() if trace.exists() else ""
    assert "mdio" not in after[len(before) :]
