#!/usr/bin/env python3
"""Prints the benchmark figures of one scripts/bench run against the budgets of design.md."""
import json
import os
import sys

out, xxd_ms = sys.argv[1], float(sys.argv[2])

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

def budget_ms(what, name, limit_ms, unit="ms"):
    b = figure(name)
    limit = limit_ms * 1000 if unit == "us" else limit_ms
    if b is None:
        rows.append((what, "not measured", f"<= {limit:g} {unit}", False))
        return None
    ms = to_ms(b)
    value = ms * 1000 if unit == "us" else ms
    rows.append((what, f"{value:.3g} {unit}", f"<= {limit:g} {unit}", value <= limit))
    return ms

def report(what, name, unit="ms"):
    b = figure(name)
    if b is None:
        rows.append((what, "not measured", "-", None))
        return
    ms = to_ms(b)
    rows.append((what, f"{ms * 1000:.3g} us" if unit == "us" else f"{ms:.3g} ms", "-", None))

ours_ms = budget_ms("hex dump text, 16 MiB", "BM_FormatHexDump/16777216", 60)
# The view shown and painted once: the budgets hold for a first dump into fresh memory; a
# dump after a dump of about the same size reuses the view's block.
budget_ms("ShowHexDump 16 MiB, first dump", "BM_ShowHexDumpIntoNewView/16777216/real_time", 20)
budget_ms("ShowHexDump 178,956,970 B, first dump",
          "BM_ShowHexDumpIntoNewView/178956970/real_time", 150)
report("ShowHexDump 1 KiB, dump after dump", "BM_ShowHexDump/1024/real_time")
report("ShowHexDump 16 MiB, dump after dump", "BM_ShowHexDump/16777216/real_time")
report("ShowHexDump 178,956,970 B, dump after dump", "BM_ShowHexDump/178956970/real_time")
budget_ms("one character typed into a 16 MiB dump", "BM_TypeCharacterInto16MiBDump/real_time", 5)
budget_ms("Select All and Copy, 1 MiB dump", "BM_SelectAllCopy1MiB/real_time", 150)
report("ParseAnswerValues, 1,023-byte answer", "BM_ParseAnswerValues_Full", "us")
budget_ms("command round trip, in-process", "BM_CommandRoundTripInProcess", 0.010, "us")
# Over TCP the floor is the machine's own loopback: the budget is a ratio to a bare
# ping-pong of the same bytes measured in the same run.
report("command round trip, TCP loopback", "BM_CommandRoundTripTcp/real_time", "us")
report("bare loopback ping-pong, same bytes", "BM_BarePingPongTcp/real_time", "us")
tcp, bare = figure("BM_CommandRoundTripTcp/real_time"), figure("BM_BarePingPongTcp/real_time")
if tcp is not None and bare is not None:
    ratio = to_ms(tcp) / to_ms(bare)
    rows.append(("TCP round trip / bare ping-pong", f"{ratio:.2f}", "<= 1.25", ratio <= 1.25))
else:
    rows.append(("TCP round trip / bare ping-pong", "not measured", "<= 1.25", False))

read = figure("BM_ReadMemoryTcp/33554432/real_time")
if read is not None:
    mbps = 32 * 1024 * 1024 / (to_ms(read) / 1000) / 1e6
    rows.append(("memory read 32 MiB, TCP loopback", f"{mbps:.0f} MB/s", ">= 500 MB/s", mbps >= 500))
else:
    rows.append(("memory read 32 MiB, TCP loopback", "not measured", ">= 500 MB/s", False))
write = figure("BM_WriteMemoryTcp/33554432/real_time")
if write is not None:
    mbps = 32 * 1024 * 1024 / (to_ms(write) / 1000) / 1e6
    rows.append(("memory write 32 MiB, TCP loopback", f"{mbps:.0f} MB/s", "-", None))

budget_ms("start-up to main window shown", "BM_StartupToMainWindowShown/iterations:20", 300)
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
if added is not None:
    rows.append(("peak memory added by a 32 MiB dump", f"{added:.0f} MiB", "<= 100 MiB", added <= 100))
else:
    rows.append(("peak memory added by a 32 MiB dump", "not measured", "<= 100 MiB", False))

if ours_ms:
    rows.append(("xxd, same 16 MiB", f"{xxd_ms:.0f} ms", "-", None))
    rows.append(("our hex dump / xxd", f"{ours_ms / xxd_ms:.2f}", "-", None))

width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'measured':>14}  {'budget':>14}  held")
for what, value, limit, held in rows:
    mark = "" if held is None else ("yes" if held else "NO")
    print(f"{what:<{width}}  {value:>14}  {limit:>14}  {mark}")
budgeted = [r for r in rows if r[3] is not None]
print(f"budgets held: {sum(1 for r in budgeted if r[3])} of {len(budgeted)}")
