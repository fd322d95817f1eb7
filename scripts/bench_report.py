#!/usr/bin/env python3
"""Prints the benchmark figures of one scripts/bench run against the budgets of docs/performance.md."""
import json
import os
import sys

import budgets as budget_file

out, xxd_ms = sys.argv[1], float(sys.argv[2])
budgets = budget_file.load()

results = {}
for name in os.listdir(out):
    if not name.endswith(".json"):
        continue
    with open(os.path.join(out, name)) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        # The median of the repetitions where there are several; the run itself otherwise.
        if b.get("aggregate_name") not in (None, "median"):
            continue
        key = b.get("run_name", b["name"])
        results[key] = b

def to_ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

def figure(name):
    b = results.get(name)
    if b is None:
        print(f"missing benchmark: {name}", file=sys.stderr)
    return b

rows = []  # (what, figure text, budget text, held or None)

def budget_ms(what, name, key):
    _, sense, limit, unit = budget_file.get(budgets, key)
    b = figure(name)
    if b is None:
        rows.append((what, "not measured", f"{sense} {limit:g} {unit}", False))
        return None
    ms = to_ms(b)
    value = ms * 1000 if unit == "us" else ms
    rows.append((what, f"{value:.3g} {unit}", f"{sense} {limit:g} {unit}",
                 budget_file.held(value, sense, limit)))
    return ms


def budget_value(what, key, value, text):
    """A figure computed here (a ratio, a rate, a counter) against its budget."""
    _, sense, limit, unit = budget_file.get(budgets, key)
    shown = f"{sense} {limit:g}" + ("" if unit == "ratio" else f" {unit}")
    if value is None:
        rows.append((what, "not measured", shown, False))
    else:
        rows.append((what, text, shown, budget_file.held(value, sense, limit)))

def report(what, name, unit="ms"):
    b = figure(name)
    if b is None:
        rows.append((what, "not measured", "-", None))
        return
    ms = to_ms(b)
    rows.append((what, f"{ms * 1000:.3g} us" if unit == "us" else f"{ms:.3g} ms", "-", None))

ours_ms = budget_ms("hex dump text, 16 MiB", "BM_FormatHexDump/16777216", "hexdump_text_16mib")
# The view shown and painted once: the budgets hold for a first dump into fresh memory; a
# dump after a dump of about the same size reuses the view's block.
budget_ms("ShowHexDump 16 MiB, first dump", "BM_ShowHexDumpIntoNewView/16777216/real_time",
          "show_16mib")
budget_ms("ShowHexDump 178,956,970 B, first dump",
          "BM_ShowHexDumpIntoNewView/178956970/real_time", "show_max")
report("ShowHexDump 1 KiB, dump after dump", "BM_ShowHexDump/1024/real_time")
report("ShowHexDump 16 MiB, dump after dump", "BM_ShowHexDump/16777216/real_time")
report("ShowHexDump 178,956,970 B, dump after dump", "BM_ShowHexDump/178956970/real_time")
budget_ms("one character typed into a 16 MiB dump", "BM_TypeCharacterInto16MiBDump/real_time",
          "type_16mib")
budget_ms("Select All and Copy, 1 MiB dump", "BM_SelectAllCopy1MiB/real_time", "select_copy_1mib")
report("ParseAnswerValues, 1,023-byte answer", "BM_ParseAnswerValues_Full", "us")
budget_ms("command round trip, in-process", "BM_CommandRoundTripInProcess", "round_trip_in_process")
# Over TCP the floor is the machine's own loopback: the budget is a ratio to a bare
# ping-pong of the same bytes, the two timed in alternating batches of one run (the median of
# the batches' ratios); the two whole-run figures are only shown.
report("command round trip, TCP loopback", "BM_CommandRoundTripTcp/real_time", "us")
report("bare loopback ping-pong, same bytes", "BM_BarePingPongTcp/real_time", "us")
side_by_side = figure("BM_RoundTripOverPingPongTcp/iterations:60/real_time")
ratio = side_by_side.get("ratio") if side_by_side is not None else None
budget_value("TCP round trip / bare ping-pong, side by side", "round_trip_tcp_ratio", ratio,
             f"{ratio:.3f}" if ratio is not None else "")

read = figure("BM_ReadMemoryTcp/33554432/real_time")
mbps = 32 * 1024 * 1024 / (to_ms(read) / 1000) / 1e6 if read is not None else None
budget_value("memory read 32 MiB, TCP loopback", "read_32mib_tcp", mbps,
             f"{mbps:.0f} MB/s" if mbps is not None else "")
write = figure("BM_WriteMemoryTcp/33554432/real_time")
if write is not None:
    mbps = 32 * 1024 * 1024 / (to_ms(write) / 1000) / 1e6
    rows.append(("memory write 32 MiB, TCP loopback", f"{mbps:.0f} MB/s", "-", None))

budget_ms("start-up to main window shown", "BM_StartupToMainWindowShown/iterations:20", "startup")
budget_ms("open and close of the in-process simulated adapter",
          "BM_OpenCloseInProcessSim", "sim_open_close")
# Registers read by name against the same reads raw, timed in alternating batches of one run
# (the median of the batches' ratios); the two times per 64 registers are only shown.
side_by_side = figure("BM_RegDumpOverRawReadsTcp/iterations:60/real_time")
for what, name in (("reg dump, 64 registers, TCP loopback", "dump_us"),
                   ("64 raw I2C reads of the same, same run", "raw_us")):
    us = side_by_side.get(name) if side_by_side is not None else None
    rows.append((what, f"{us:.0f} us" if us is not None else "not measured", "-", None))
ratio = side_by_side.get("ratio") if side_by_side is not None else None
budget_value("reg dump / raw reads, side by side", "reg_dump_ratio", ratio,
             f"{ratio:.3f}" if ratio is not None else "")
# One merako command as a process of its own (bench_sim_open.py): on the in-process simulated
# adapter it should cost no more than over TCP, where the adapter is already up.
try:
    with open(os.path.join(out, "sim_open.json")) as f:
        sim_open = json.load(f)
except (OSError, ValueError):
    sim_open = {}
for what, key in (("merako --device sim pll get, a process", "cli_pll_get_sim_ms"),
                  ("merako pll get over TCP to merako-sim, a process", "cli_pll_get_tcp_ms")):
    ms = sim_open.get(key)
    rows.append((what, f"{ms:.1f} ms" if ms is not None else "not measured", "-", None))
def counter(file_name, name):
    """A counter of the first benchmark that reports it in one of the JSON files, or None."""
    try:
        with open(os.path.join(out, file_name)) as f:
            for b in json.load(f)["benchmarks"]:
                if name in b:
                    return b[name]
    except (OSError, KeyError, ValueError):
        pass
    return None


peak = counter("peak.json", "peak_rss_mib")
rows.append(("peak memory after a 1 MiB dump", f"{peak:.0f} MiB" if peak is not None else "not measured", "-", None))
added = counter("peak32.json", "peak_added_mib")
budget_value("peak memory added by a 32 MiB dump", "peak_added_32mib", added,
             f"{added:.0f} MiB" if added is not None else "")

# merako's own output, measured by bench_cli.py in processes of its own.
cli = {}
try:
    with open(os.path.join(out, "cli.json")) as f:
        cli = json.load(f)
except (OSError, ValueError):
    pass
value = cli.get("cli_read_vs_xxd")
budget_value("merako mem read 16 MiB / xxd", "cli_read_vs_xxd", value,
             f"{value:.2f}" if value is not None else "")
value = cli.get("cli_json_read_32mib")
budget_value("merako --json mem read 32 MiB", "cli_json_read_32mib", value,
             f"{value:.2f} s" if value is not None else "")
value = cli.get("cli_json_read_32mib_peak")
budget_value("merako --json mem read 32 MiB, peak", "cli_json_read_32mib_peak", value,
             f"{value:.0f} MB" if value is not None else "")

if ours_ms:
    rows.append(("xxd, same 16 MiB", f"{xxd_ms:.0f} ms", "-", None))
    rows.append(("our hex dump / xxd", f"{ours_ms / xxd_ms:.2f}", "-", None))

# The Python package (bench/python_bench.py), each figure beside the C one of the same run.
try:
    with open(os.path.join(out, "python.json")) as f:
        py = json.load(f)
except (OSError, ValueError):
    py = {}
def py_value(key):
    return py.get(key)
c_us = py_value("c_mdio_in_process_us")
rows.append(("C mdio_read round trip, in-process (libmerako)",
             f"{c_us:.3g} us" if c_us is not None else "not measured", "-", None))
us = py_value("python_mdio_in_process_us")
budget_value("Python mdio_read round trip, in-process", "python_mdio_in_process", us,
             f"{us:.3g} us" if us is not None else "")
ms = py_value("python_read_32mib_ms")
budget_value("Python mem_read 32 MiB, in-process", "python_read_32mib", ms,
             f"{ms:.3g} ms" if ms is not None else "")
added = py_value("python_read_32mib_added_mib")
budget_value("peak memory added by Python's 32 MiB mem_read", "python_read_32mib_added", added,
             f"{added:.0f} MiB" if added is not None else "")
for what, key in (("C mdio_read round trip, TCP loopback", "c_mdio_tcp_us"),
                  ("Python mdio_read round trip, TCP loopback", "python_mdio_tcp_us")):
    us = py_value(key)
    rows.append((what, f"{us:.3g} us" if us is not None else "not measured", "-", None))
ratio = py_value("python_tcp_ratio")
budget_value("Python / C mdio_read over TCP, side by side", "python_tcp_ratio", ratio,
             f"{ratio:.2f}" if ratio is not None else "")
# A maker's library driven through libmerako ("lib:") against the same library called
# directly, timed in alternating batches of one run (the median of the batches' differences).
side_by_side = figure("BM_LibCallAddedSideBySide/iterations:60/real_time")
for what, name in (("maker's library called directly, mdio read", "direct_us"),
                   ("merako_mdio_read over lib:, same run", "ours_us")):
    us = side_by_side.get(name) if side_by_side is not None else None
    rows.append((what, f"{us:.3g} us" if us is not None else "not measured", "-", None))
us = side_by_side.get("added_us") if side_by_side is not None else None
budget_value("lib: call above the library called directly", "lib_call_added", us,
             f"{us:.3g} us" if us is not None else "")
added = counter("lib_peak.json", "peak_added_mib")
budget_value("peak memory added by a 32 MiB mem_read over lib:", "lib_read_32mib_added", added,
             f"{added:.0f} MiB" if added is not None else "")

for what, key in (("rig of docs/python.md as one Python process", "rig_python_ms"),
                  ("the same steps as merako processes", "rig_merako_ms")):
    ms = py_value(key)
    rows.append((what, f"{ms:.0f} ms" if ms is not None else "not measured", "-", None))

width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'measured':>14}  {'budget':>14}  held")
for what, value, limit, held in rows:
    mark = "" if held is None else ("yes" if held else "NO")
    print(f"{what:<{width}}  {value:>14}  {limit:>14}  {mark}")
budgeted = [r for r in rows if r[3] is not None]
print(f"budgets held: {sum(1 for r in budgeted if r[3])} of {len(budgeted)}")
