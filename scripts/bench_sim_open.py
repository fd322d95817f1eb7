#!/usr/bin/env python3
"""One `merako pll get` process on the in-process simulated adapter, and the same over TCP to a
merako-sim, for comparison: what a script pays per command for opening the adapter.

Usage: bench_sim_open.py MERAKO MERAKO_SIM [OUT]
Prints both figures (the median of several runs, in ms) and writes them to OUT/sim_open.json for
bench_report.py.
"""
import json
import os
import statistics
import subprocess
import sys
import time

merako, sim_bin = sys.argv[1:3]
out = sys.argv[3] if len(sys.argv) > 3 else None
RUNS = 21


def median_ms(device):
    command = [merako, "--device", device, "pll", "get"]
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


figures = {"cli_pll_get_sim_ms": median_ms("sim")}
sim = subprocess.Popen([sim_bin, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE, text=True)
try:
    figures["cli_pll_get_tcp_ms"] = median_ms("tcp:" + sim.stdout.readline().strip())
finally:
    sim.terminate()
    sim.wait()

print(f"merako --device sim pll get: {figures['cli_pll_get_sim_ms']:.1f} ms; "
      f"over TCP to merako-sim: {figures['cli_pll_get_tcp_ms']:.1f} ms (medians of {RUNS} runs)")
if out:
    with open(os.path.join(out, "sim_open.json"), "w") as f:
        json.dump(figures, f)
