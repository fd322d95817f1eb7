"""merako.Simulator: a merako-sim process serving the simulated adapter over TCP on the loopback."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
import threading
from typing import Any, List, Optional

from . import _library
from ._errors import Error

# How long merako-sim may take to say where it listens, and to end once asked. It listens within
# milliseconds; the margin is for a loaded machine.
START_TIMEOUT = 10.0
STOP_TIMEOUT = 5.0

_PROGRAM = "merako-sim.exe" if sys.platform == "win32" else "merako-sim"


def find_program(program: Optional[str] = None) -> str:
    """The merako-sim to run: program, else MERAKO_SIM, else the one beside libmerako (or in the
    bin folder beside its lib folder), else the one on PATH."""
    if program:
        return program
    chosen = os.environ.get("MERAKO_SIM")
    if chosen:
        return chosen
    library = getattr(_library.lib, "_name", "") or ""
    if os.path.isabs(library):
        here = os.path.dirname(library)
        for folder in (here, os.path.join(os.path.dirname(here), "bin")):
            candidate = os.path.join(folder, _PROGRAM)
            if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
                return candidate
    on_path = shutil.which(_PROGRAM)
    if on_path:
        return on_path
    raise Error(
        "merako-sim: not found (give Simulator(program=...), set MERAKO_SIM, or put it on PATH)"
    )


class Simulator:
    """merako-sim serving the simulated adapter on a free port of 127.0.0.1, for a with block.

        with merako.Simulator() as sim:
            with merako.open(sim.adapter) as dev:    # "tcp:127.0.0.1:PORT"
                ...

    The process starts here and ends at the end of the with block or at stop(): it is asked to
    end, given a few seconds, then killed. options are merako-sim's own ("--delay", "20").
    program is the merako-sim to run; without it MERAKO_SIM names it, else the one beside
    libmerako, else the one on PATH.

    Raises Error when merako-sim cannot start or does not say where it listens within
    start_timeout seconds (the process is then ended)."""

    def __init__(self, *options: str, program: Optional[str] = None,
                 start_timeout: float = START_TIMEOUT) -> None:
        self.program = find_program(program)
        command: List[str] = [self.program, "--listen", "127.0.0.1:0", *options]
        # Its log goes to a file, read only when it fails: a pipe nobody reads could fill.
        self._log = tempfile.TemporaryFile()
        try:
            self.process: subprocess.Popen = subprocess.Popen(
                command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self._log
            )
        except OSError as error:
            self._log.close()
            raise Error(f"{self.program}: cannot start: {error.strerror or error}") from None
        first = self._first_line(start_timeout)
        host, _, port = (first or "").rpartition(":")
        if not host or not port.isdigit():
            self._end()
            said = self._said()
            self._log.close()
            if first is None:
                raise Error(f"{self.program}: did not say where it listens within "
                            f"{start_timeout:g} s")
            if not first:
                raise Error(f"{self.program}: ended ({self.process.returncode}) before it "
                            f"listened{': ' + said if said else ''}")
            raise Error(f"{self.program}: said {first!r}, not HOST:PORT")
        self.port = int(port)
        self.adapter = f"tcp:{first}"

    def _first_line(self, timeout: float) -> Optional[str]:
        # A reader thread, so that the wait has a time-out on every system (no select on
        # Windows pipes). If it times out, ending the process ends the read.
        got: List[bytes] = []
        reader = threading.Thread(target=lambda: got.append(self.process.stdout.readline()),
                                  daemon=True)
        reader.start()
        reader.join(timeout)
        if reader.is_alive():
            return None
        return got[0].decode("ascii", errors="replace").strip() if got else ""

    def _said(self) -> str:
        try:
            self._log.seek(0)
            return self._log.read().decode("utf-8", errors="replace").strip()
        except (OSError, ValueError):
            return ""

    def _end(self, timeout: float = STOP_TIMEOUT) -> None:
        process = self.process
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=timeout)
        if process.stdout:
            process.stdout.close()

    def stop(self, timeout: float = STOP_TIMEOUT) -> None:
        """End merako-sim: asked first, killed after timeout seconds. Twice is harmless."""
        self._end(timeout)
        self._log.close()

    @property
    def running(self) -> bool:
        """True until merako-sim has ended."""
        return self.process.poll() is None

    def __enter__(self) -> "Simulator":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        self.stop()

    def __del__(self) -> None:
        if getattr(self, "process", None) is not None and self.process.poll() is None:
            self.stop()

    def __repr__(self) -> str:
        state = "running" if self.running else "stopped"
        return f"<merako.Simulator {getattr(self, 'adapter', '?')!r} {state}>"
