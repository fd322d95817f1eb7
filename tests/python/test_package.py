"""The package as a user meets it: importable from the build tree, documented, and the rig of
docs/python.md running as written."""

from __future__ import annotations

import inspect
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import merako

SOURCE = Path(__file__).resolve().parents[2]
PACKAGE_DIR = Path(merako.__file__).resolve().parent


def clean_environment(**extra: str) -> dict:
    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "MERAKO_LIBRARY")}
    env.update(extra)
    return env


def test_build_tree_needs_no_library_path(tmp_path: Path) -> None:
    # From another folder, with only PYTHONPATH: the package finds the library of its own build.
    script = "import merako, sys; d = merako.open('sim'); print(merako._library.lib._name); d.close()"
    run = subprocess.run(
        [sys.executable, "-c", script],
        cwd=tmp_path,
        env=clean_environment(PYTHONPATH=str(PACKAGE_DIR.parent)),
        capture_output=True,
        text=True,
        timeout=60,
    )
    assert run.returncode == 0, run.stderr
    loaded = Path(run.stdout.strip())
    assert loaded.name == "libmerako.so.1"
    assert loaded.parent.parent == PACKAGE_DIR.parent.parent  # build/lib beside build/python


def test_a_library_that_is_not_there_says_where_it_looked(tmp_path: Path) -> None:
    missing = tmp_path / "libmerako.so.1"
    run = subprocess.run(
        [sys.executable, "-c", "import merako"],
        env=clean_environment(PYTHONPATH=str(PACKAGE_DIR.parent), MERAKO_LIBRARY=str(missing)),
        capture_output=True,
        text=True,
        timeout=60,
    )
    assert run.returncode != 0
    assert "cannot load libmerako" in run.stderr and str(missing) in run.stderr


def test_help_is_the_reference() -> None:
    # Every public operation says what it does and what it takes.
    public = [m for n, m in inspect.getmembers(merako.Device) if not n.startswith("_")]
    assert len(public) > 20
    for member in public:
        function = member.fget if isinstance(member, property) else member
        assert inspect.getdoc(function), function.__name__
        if callable(function):
            assert "return" in function.__annotations__, function.__name__
    for name in merako.__all__:
        assert inspect.getdoc(getattr(merako, name)) or name.isupper(), name
    text = subprocess.run(
        [sys.executable, "-c", "import merako; help(merako)"],
        env=clean_environment(PYTHONPATH=str(PACKAGE_DIR.parent), PAGER="cat"),
        capture_output=True,
        text=True,
        timeout=60,
    ).stdout
    for word in ("NotResponding", "Refused", "Nack", "mdio_read", "ValueError", "MERAKO_DEVICE",
                 "MERAKO_TRACE", "SimulatorWarning", "allow_simulator", "Simulator", "MERAKO_SIM"):
        assert word in text, word


def rig_example() -> str:
    text = (SOURCE / "docs" / "python.md").read_text(encoding="utf-8")
    section = text.split("## A rig", 1)[1]
    blocks = re.findall(r"```python\n(.*?)```", section, re.S)
    assert len(blocks) == 1
    return blocks[0]


@pytest.mark.parametrize("backend", ["sim", "tcp"])
def test_the_rig_of_the_documentation_runs_as_written(backend: str, tmp_path: Path, sim_server) -> None:
    device = "" if backend == "sim" else sim_server.adapter
    run = subprocess.run(
        [sys.executable, "-c", rig_example()],
        cwd=tmp_path,
        env=clean_environment(PYTHONPATH=str(PACKAGE_DIR.parent), MERAKO_DEVICE=device),
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert run.returncode == 0, run.stdout + run.stderr
    assert run.stdout.splitlines() == [
        "I2C bus 1: 0x48, 0x50, 0x5d, 0x76",
        "I2C bus 2: 0x51, 0x68",
        "PHY 1: control 0x1140, advertisement 0x01e1",
        "PLL: 125000000 Hz",
        "PLL 5 MHz refused: ERR,frequency out of range",
        "rig passed",
    ]
    if backend == "tcp":
        # It drove the adapter it was pointed at.
        with merako.open(sim_server.adapter) as dev:
            assert dev.pll_get() == 125_000_000
