"""Fixtures for the Python package's tests: adapters in-process and merako-sim processes."""

from __future__ import annotations

import os
import signal
import subprocess
from typing import Iterator, List

import pytest

import merako

SIM_BIN = os.environ.get("MERAKO_SIM_BIN", "merako-sim")


class SimServer:
    """A merako-sim serving TCP on a free port of the loopback."""

    def __init__(self, *options: str) -> None:
        self.process = subprocess.Popen(
            [SIM_BIN, "--listen", "127.0.0.1:0", *options],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        # merako-sim prints where it listens as its first line once it listens.
        first = self.process.stdout.readline().strip()
        port = first.rsplit(":", 1)[-1]
        assert port.isdigit(), f"merako-sim said {first!r}"
        self.adapter = f"tcp:127.0.0.1:{port}"

    def kill(self) -> None:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=30)
        self.process.stdout.close()


@pytest.fixture
def sim_server() -> Iterator[SimServer]:
    server = SimServer()
    yield server
    server.kill()


@pytest.fixture
def start_sim() -> Iterator:
    """Starts merako-sim processes with options; all are killed at the end."""
    started: List[SimServer] = []

    def start(*options: str) -> SimServer:
        server = SimServer(*options)
        started.append(server)
        return server

    yield start
    for server in started:
        server.kill()


@pytest.fixture(params=["sim", "tcp"])
def dev(request: pytest.FixtureRequest) -> Iterator[merako.Device]:
    """An adapter in-process, then the same tests against merako-sim over TCP."""
    if request.param == "sim":
        with merako.open("sim") as device:
            yield device
    else:
        server = SimServer()
        try:
            with merako.open(server.adapter) as device:
                yield device
        finally:
            server.kill()
