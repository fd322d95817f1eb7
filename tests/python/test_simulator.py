"""The simulated adapter is always named: a warning when open() falls back to it, a refusal
with allow_simulator=False, and merako.Simulator, a merako-sim process for a with block."""

from __future__ import annotations

import os
import re
import stat
import warnings
from pathlib import Path

import pytest

import merako

SIM_BIN = os.environ.get("MERAKO_SIM_BIN", "merako-sim")


@pytest.fixture
def nothing_chosen(monkeypatch: pytest.MonkeyPatch) -> None:
    """No adapter in the environment, and this process not yet warned."""
    monkeypatch.delenv("MERAKO_DEVICE", raising=False)
    monkeypatch.setattr(merako, "_simulator_warned", False)


def simulator_warnings(opening) -> list:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        opening()
    return [w for w in caught if issubclass(w.category, merako.SimulatorWarning)]


def test_falling_back_to_the_simulator_warns_once(nothing_chosen) -> None:
    first = simulator_warnings(lambda: merako.open().close())
    assert len(first) == 1
    assert "MERAKO_DEVICE" in str(first[0].message) and "simulated" in str(first[0].message)
    assert issubclass(first[0].category, UserWarning)
    # It points at the script's own line, not into the package.
    assert first[0].filename == __file__
    assert simulator_warnings(lambda: merako.open("").close()) == []


@pytest.mark.parametrize("adapter, environment", [("sim", None), (None, "sim"), ("", "sim")])
def test_a_chosen_simulator_says_nothing(nothing_chosen, monkeypatch, adapter, environment) -> None:
    if environment:
        monkeypatch.setenv("MERAKO_DEVICE", environment)
    assert simulator_warnings(lambda: merako.open(adapter).close()) == []


@pytest.mark.parametrize("adapter, environment", [(None, None), ("", None), ("sim", None), (None, "sim")])
def test_allow_simulator_false_refuses_it(nothing_chosen, monkeypatch, adapter, environment) -> None:
    if environment:
        monkeypatch.setenv("MERAKO_DEVICE", environment)
    opened = []
    real_open = merako._library.lib.merako_open
    monkeypatch.setattr(merako._library.lib, "merako_open", lambda *a: opened.append(a) or real_open(*a))
    with pytest.raises(merako.NotFound, match="allow_simulator=False"):
        merako.open(adapter, allow_simulator=False)
    assert opened == []  # nothing was opened
    assert simulator_warnings(lambda: None) == []


def test_allow_simulator_false_opens_an_adapter(monkeypatch, sim_server) -> None:
    monkeypatch.setenv("MERAKO_DEVICE", sim_server.adapter)
    with merako.open(allow_simulator=False) as dev:
        assert dev.adapter == sim_server.adapter
    with merako.open(sim_server.adapter, allow_simulator=False) as dev:
        assert dev.pll_get() == 100_000_000


def test_simulator_serves_and_stops() -> None:
    with merako.Simulator(program=SIM_BIN) as sim:
        assert re.fullmatch(r"tcp:127\.0\.0\.1:\d+", sim.adapter)
        assert sim.adapter.endswith(f":{sim.port}") and sim.running
        with merako.open(sim.adapter) as dev:
            dev.pll_set(10_000_000)
        # The same process keeps the adapter's state between connections.
        with merako.open(sim.adapter) as dev:
            assert dev.pll_get() == 10_000_000
    assert not sim.running
    with pytest.raises(merako.NotFound):
        merako.open(sim.adapter)
    sim.stop()  # twice is harmless


def test_simulator_passes_its_options() -> None:
    # A hello answered with other words: the option reached merako-sim.
    with merako.Simulator("--hello-reply", "NOT-MERAKO", program=SIM_BIN) as sim:
        with pytest.raises(merako.NotFound, match="does not speak"):
            merako.open(sim.adapter)


def test_simulator_is_found_by_environment_then_beside_the_library(monkeypatch) -> None:
    monkeypatch.setenv("MERAKO_SIM", SIM_BIN)
    with merako.Simulator() as sim:
        assert sim.program == SIM_BIN
    # The build tree has merako-sim in bin/ beside the library's lib/: found without a hint.
    monkeypatch.delenv("MERAKO_SIM")
    monkeypatch.setenv("PATH", "")
    with merako.Simulator() as sim:
        assert os.path.samefile(sim.program, SIM_BIN)
        with merako.open(sim.adapter) as dev:
            assert dev.mdio_read(1, 0) == 0x1140


def script(folder: Path, name: str, text: str) -> str:
    path = folder / name
    path.write_text("#!/bin/sh\n" + text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return str(path)


def gone(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False


def test_simulator_never_hangs(tmp_path: Path) -> None:
    pid_file = tmp_path / "pid"
    # Silent: it never says where it listens. Ended after the time-out, and said so.
    silent = script(tmp_path, "silent", f"echo $$ > {pid_file}\nexec sleep 60\n")
    with pytest.raises(merako.Error, match="did not say where it listens"):
        merako.Simulator(program=silent, start_timeout=0.5)
    assert gone(int(pid_file.read_text()))
    # Ends at once: its own words are in the error.
    failing = script(tmp_path, "failing", "echo 'cannot listen on 127.0.0.1:0' >&2\nexit 3\n")
    with pytest.raises(merako.Error, match=r"ended \(3\).*cannot listen"):
        merako.Simulator(program=failing)
    with pytest.raises(merako.Error, match="cannot start"):
        merako.Simulator(program=str(tmp_path / "no-such-program"))
    # Deaf to the request to end: killed after the stop's time-out.
    deaf = script(tmp_path, "deaf", "trap '' TERM\necho 127.0.0.1:1\nexec sleep 60\n")
    sim = merako.Simulator(program=deaf)
    assert sim.adapter == "tcp:127.0.0.1:1"
    sim.stop(timeout=0.5)
    assert not sim.running and sim.process.returncode < 0

