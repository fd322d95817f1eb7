#!/usr/bin/env python3
"""The Python package's figures: mdio_read round trips in-process and over TCP beside the C
round trip of the same run, a 32 MiB mem_read in-process with the peak memory it adds, and the
rig of docs/python.md as one Python process against the same steps as merako processes.

Usage: python_bench.py BUILD_DIR OUT.json   (BUILD_DIR holds bin/, lib/ and python/)
"""

from __future__ import annotations

import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

build, out_path = sys.argv[1], sys.argv[2]
bin_dir = os.path.join(build, "bin")
source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
env.pop("MERAKO_TRACE", None)
sys.path.insert(0, os.path.join(build, "python"))
import merako  # noqa: E402

BATCHES, CALLS = 15, 2000


def python_round_trip(adapter: str, calls: int = CALLS) -> float:
    """Median microseconds per mdio_read over BATCHES batches of calls."""
    per_call = []
    with merako.open(adapter) as dev:
        read = dev.mdio_read
        for _ in range(BATCHES):
            start = time.perf_counter()
            for _ in range(calls):
                read(1, 0)
            per_call.append((time.perf_counter() - start) / calls * 1e6)
    return statistics.median(per_call)


def c_round_trip(adapter: str, calls: int = CALLS) -> float:
    run = subprocess.run(
        [os.path.join(bin_dir, "api_round_trip"), adapter, str(calls)],
        capture_output=True, text=True, check=True, timeout=600,
    )
    return float(run.stdout.strip())


# A 32 MiB read in a process of its own, so that its peak memory is its own: the time of the
# best of three reads and the peak resident memory the reads added.
READ_32MIB = r"""
import resource, sys, time
import merako
dev = merako.open("sim")
dev.mem_write(b"\x5a" * 1024)
def rss_mib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
before = rss_mib()
best = None
for _ in range(3):
    start = time.perf_counter()
    data = dev.mem_read(32 * 1024 * 1024)
    took = (time.perf_counter() - start) * 1000
    best = took if best is None else min(best, took)
    assert len(data) == 32 * 1024 * 1024 and data[:2] == b"\x5a\x5a"
    del data
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print(best, peak - before)
"""


def read_32mib() -> tuple:
    run = subprocess.run([sys.executable, "-c", READ_32MIB], env=env, capture_output=True,
                         text=True, check=True, timeout=600)
    ms, added = run.stdout.split()
    return float(ms), float(added)


def rig_example() -> str:
    with open(os.path.join(source, "docs", "python.md"), encoding="utf-8") as f:
        section = f.read().split("## A rig", 1)[1]
    return re.findall(r"```python\n(.*?)```", section, re.S)[0]


def rig_python(adapter: str) -> float:
    start = time.perf_counter()
    subprocess.run([sys.executable, "-c", rig_example()], env=dict(env, MERAKO_DEVICE=adapter),
                   check=True, capture_output=True, timeout=600)
    return (time.perf_counter() - start) * 1000


def rig_merako(adapter: str, folder: str) -> float:
    """The rig's steps as merako processes, as a shell rig runs them."""
    image = os.path.join(folder, "image.bin")
    with open(image, "wb") as f:
        f.write(os.urandom(1024 * 1024))
    merako_bin = os.path.join(bin_dir, "merako")
    steps = [
        (["voltage", "3.3"], 0),
        (["mem", "write", image, "--verify"], 0),
        (["i2c", "scan", "-b", "1"], 0),
        (["i2c", "scan", "-b", "2"], 0),
        (["mdio", "read", "1", "0"], 0),
        (["mdio", "write", "1", "4", "0x01E1"], 0),
        (["mdio", "read", "1", "4"], 0),
        (["pll", "set", "125M"], 0),
        (["pll", "get"], 0),
        (["pll", "set", "5M"], 1),
    ]
    start = time.perf_counter()
    for arguments, status in steps:
        run = subprocess.run([merako_bin, "--device", adapter, *arguments], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        assert run.returncode == status, (arguments, run.returncode)
    return (time.perf_counter() - start) * 1000


def best(function, *args, times: int = 3) -> float:
    return min(function(*args) for _ in range(times))


results = {}
results["c_mdio_in_process_us"] = c_round_trip("sim")
results["python_mdio_in_process_us"] = python_round_trip("sim")
results["python_read_32mib_ms"], results["python_read_32mib_added_mib"] = read_32mib()

server = subprocess.Popen([os.path.join(bin_dir, "merako-sim"), "--listen", "127.0.0.1:0"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
try:
    adapter = "tcp:" + server.stdout.readline().strip()
    # The C and Python figures alternate in short runs, so that both see the same machine: the
    # ratio is the median of the ratios of neighbouring runs, which a busier spell of the
    # machine moves far less than it moves either figure. The order alternates too.
    c, python, ratios = [], [], []
    for pair in range(9):
        if pair % 2:
            python.append(python_round_trip(adapter, 500))
            c.append(c_round_trip(adapter, 500))
        else:
            c.append(c_round_trip(adapter, 500))
            python.append(python_round_trip(adapter, 500))
        ratios.append(python[-1] / c[-1])
    results["c_mdio_tcp_us"] = statistics.median(c)
    results["python_mdio_tcp_us"] = statistics.median(python)
    results["python_tcp_ratio"] = statistics.median(ratios)
    with tempfile.TemporaryDirectory() as folder:
        results["rig_python_ms"] = best(rig_python, adapter)
        results["rig_merako_ms"] = best(rig_merako, adapter, folder)
finally:
    server.kill()
    server.wait()

with open(out_path, "w") as f:
    json.dump(results, f, indent=1)
for key, value in results.items():
    print(f"{key}: {value:.3f}", file=sys.stderr)
