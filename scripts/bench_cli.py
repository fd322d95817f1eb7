#!/usr/bin/env python3
"""merako's own output against its budgets, in one run.

- `merako mem read` of 16 MiB to /dev/null against xxd on the same 16 MiB, as a ratio. The sample
  goes into a merako-sim over TCP with `merako mem write`, so merako reads back and dumps exactly
  the bytes xxd dumps.
- `merako --json mem read` of the whole 32 MiB memory to /dev/null: its time and its peak memory
  (the maximum resident set the kernel reports for the process, as /usr/bin/time -v does).

Usage: bench_cli.py MERAKO MERAKO_SIM SAMPLE [OUT]
Prints each figure beside its budget and writes them to OUT/cli.json for bench_report.py; exits 1
when a budget is missed.
"""
import json
import os
import subprocess
import sys
import time

import budgets as budget_file

merako, sim_bin, sample = sys.argv[1:4]
out = sys.argv[4] if len(sys.argv) > 4 else None
size = os.path.getsize(sample)
MEMORY = 32 * 1024 * 1024


def run_once(command, env):
    """Seconds and peak resident memory in MB of one run, its output thrown away."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        child = subprocess.Popen(command, stdout=sink, env=env)
        _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit(f"{' '.join(command)} exited {child.returncode}")
    return elapsed, usage.ru_maxrss * 1024 / 1e6


def best(command, env=None, runs=5):
    """The fastest of several runs, and the largest peak among them."""
    times, peaks = zip(*(run_once(command, env) for _ in range(runs)))
    return min(times), max(peaks)


sim = subprocess.Popen([sim_bin, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE, text=True)
try:
    where = sim.stdout.readline().strip()
    env = dict(os.environ, MERAKO_DEVICE="tcp:" + where)
    subprocess.run([merako, "mem", "write", sample], check=True, env=env)
    merako_s, _ = best([merako, "mem", "read", str(size)], env)
    xxd_s, _ = best(["xxd", sample], None)
    json_s, json_peak = best([merako, "--json", "mem", "read", str(MEMORY)], env, runs=3)
finally:
    sim.terminate()
    sim.wait()

budgets = budget_file.load()
missed = 0


def check(key, value, text):
    global missed
    _, sense, limit, unit = budget_file.get(budgets, key)
    held = budget_file.held(value, sense, limit)
    missed += not held
    shown = f"{sense} {limit:g}" + ("" if unit == "ratio" else f" {unit}")
    print(f"{text} (budget {shown}) {'held' if held else 'MISSED'}")


ratio = merako_s / xxd_s
check("cli_read_vs_xxd", ratio,
      f"merako mem read {size >> 20} MiB to /dev/null: {merako_s * 1000:.1f} ms, xxd: "
      f"{xxd_s * 1000:.1f} ms, ratio {ratio:.2f}")
check("cli_json_read_32mib", json_s, f"merako --json mem read 32 MiB: {json_s:.2f} s")
check("cli_json_read_32mib_peak", json_peak,
      f"merako --json mem read 32 MiB, peak memory: {json_peak:.0f} MB")
if out:
    with open(os.path.join(out, "cli.json"), "w") as f:
        json.dump({"cli_read_ms": merako_s * 1000, "xxd_ms": xxd_s * 1000,
                   "cli_read_vs_xxd": ratio, "cli_json_read_32mib": json_s,
                   "cli_json_read_32mib_peak": json_peak}, f)
sys.exit(1 if missed else 0)
