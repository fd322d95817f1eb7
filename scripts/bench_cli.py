#!/usr/bin/env python3
"""merako mem read of 16 MiB to /dev/null against xxd on the same 16 MiB, in one run.

The sample goes into a merako-sim over TCP with `merako mem write`, so merako reads back and
dumps exactly the bytes xxd dumps. Usage: bench_cli.py MERAKO MERAKO_SIM SAMPLE
Prints both times (best of five) and their ratio; exits 1 when merako is slower than xxd.
"""
import os
import subprocess
import sys
import time

import budgets as budget_file

merako, sim_bin, sample = sys.argv[1:4]
size = os.path.getsize(sample)


def best(command, env=None, runs=5):
    fastest = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True, env=env)
        elapsed = (time.perf_counter() - start) * 1000
        fastest = elapsed if fastest is None else min(fastest, elapsed)
    return fastest


sim = subprocess.Popen([sim_bin, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE, text=True)
try:
    where = sim.stdout.readline().strip()
    env = dict(os.environ, MERAKO_DEVICE="tcp:" + where)
    subprocess.run([merako, "mem", "write", sample], check=True, env=env)
    merako_ms = best([merako, "mem", "read", str(size)], env)
    xxd_ms = best(["xxd", sample])
finally:
    sim.terminate()
    sim.wait()

_, sense, limit, _ = budget_file.get(budget_file.load(), "cli_read_vs_xxd")
ratio = merako_ms / xxd_ms
held = budget_file.held(ratio, sense, limit)
print(f"merako mem read {size >> 20} MiB to /dev/null: {merako_ms:.1f} ms, xxd: {xxd_ms:.1f} ms, "
      f"ratio {ratio:.2f} (budget {sense} {limit:.2f}) {'held' if held else 'MISSED'}")
sys.exit(0 if held else 1)
