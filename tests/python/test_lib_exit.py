"""A program that never closes its maker's library: the library's MERAKO_CloseDevice still runs
when the process exits, as a close would, and the process exits cleanly. The handle is opened
through the C call itself, so that no Python object of ours is left to close it on the way out:
only the library's own closing at exit can."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

MAKER_DIR = os.environ.get("MERAKO_MAKER_DIR", "")


def test_an_adapter_left_open_is_closed_at_exit(tmp_path: Path) -> None:
    assert MAKER_DIR, "MERAKO_MAKER_DIR names the folder of the stand-in libraries"
    log = tmp_path / "maker.log"
    script = (
        "import ctypes, sys\n"
        "from merako._library import lib\n"
        "handle = ctypes.c_void_p()\n"
        "assert lib.merako_open(('lib:' + sys.argv[1]).encode(), ctypes.byref(handle)) == 0\n"
        "hertz = ctypes.c_uint32()\n"
        "assert lib.merako_pll_get(handle, ctypes.byref(hertz)) == 0\n"
        "assert hertz.value == 25_000_000\n"
    )
    env = dict(os.environ, MERAKO_MAKER_LOG=str(log))
    run = subprocess.run(
        [sys.executable, "-c", script, os.path.join(MAKER_DIR, "libmakerstandin.so")],
        env=env,
        capture_output=True,
        timeout=60,
    )
    assert run.returncode == 0, run.stderr
    calls = log.read_text().splitlines()
    assert calls[0] == "OpenDevice"
    assert calls[-1] == "CloseDevice", calls
    assert calls.count("CloseDevice") == 1, calls
