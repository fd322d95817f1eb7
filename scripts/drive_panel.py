#!/usr/bin/env python3
"""Drives a panel with the X server's own keyboard and mouse events, as an operator does, and
prints the library calls it made, one a line (the call and its argument from MERAKO_TRACE).

Usage: drive_panel.py TRACE NAME PROGRAM [ARGUMENT...]   (on a display: DISPLAY must be set)
  TRACE  the trace file, read here; NAME  the same file as the program names it (MERAKO_TRACE):
  under Wine, Z:\\ and the Linux path.

The actions are the same for every panel: places are in the window's client area, chosen where
the Linux and the Windows layout put the same control (the two fonts differ by a few pixels).
After each action that must reach the adapter, it waits until the trace has grown, so a slow
start or a slow display costs time, never a wrong result; an action that sends nothing within
its time-out fails the run.
"""
import os
import subprocess
import sys
import time

TITLE = "MERAKO - Application"

# (what the operator does, how many library calls it must cause)
ACTIONS = [
    # General page: the command field, typed over; Tab twice (past the Response box) to
    # "Send command", and the space bar presses it.
    ([("click", 150, 90), ("key", "ctrl+a"), ("type", "pll getfreq"), ("key", "Tab"),
      ("key", "Tab"), ("key", "space")], 1),
    # Tab on to the first voltage button, "Off".
    ([("key", "Tab"), ("key", "space")], 1),
    # "Send command" with the mouse.
    ([("click", 150, 267)], 1),
    # The I2C tab, the slave address typed over, "Read reg" with the mouse.
    ([("click", 185, 22), ("click", 512, 122), ("key", "ctrl+a"), ("type", "0x50"),
      ("click", 526, 256)], 1),
    # "Bus scan".
    ([("click", 526, 310)], 1),
]


def xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True,
                          text=True).stdout


def find_window(seconds=120):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", TITLE], capture_output=True,
                               text=True).stdout.split()
        for window in found:
            info = subprocess.run(["xwininfo", "-id", window], capture_output=True,
                                  text=True).stdout
            fields = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                fields[key] = value.strip()
            if "IsViewable" in fields.get("Map State", ""):
                return (window, int(fields["Absolute upper-left X"]),
                        int(fields["Absolute upper-left Y"]))
        time.sleep(0.2)
    raise SystemExit(f"drive_panel: no window '{TITLE}' within {seconds} s")


def calls(trace):
    if not os.path.exists(trace):
        return []
    with open(trace, encoding="latin-1") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def wait_quiet(trace, quiet=2.0, seconds=120):
    """Waits until the trace has not grown for `quiet` seconds: whatever the panel sends by
    itself at start is all there, however slowly a loaded machine let it come."""
    deadline = time.monotonic() + seconds
    count, since = len(calls(trace)), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = len(calls(trace))
        if now != count:
            count, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return count
    raise SystemExit(f"drive_panel: the trace kept growing for {seconds} s after the start")


def wait_for(trace, count, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if len(calls(trace)) >= count:
            return
        time.sleep(0.05)
    raise SystemExit(f"drive_panel: the trace has {len(calls(trace))} calls, not {count}, "
                     f"after {seconds} s")


def main(trace, name, program):
    if os.path.exists(trace):
        os.remove(trace)
    environment = dict(os.environ, MERAKO_TRACE=name, MERAKO_DEVICE="sim")
    panel = subprocess.Popen(program, env=environment, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        window = find_window()[0]
        # What the panel sends on its own at start (the PLL page's frequency) comes first; the
        # count is taken once it has stopped growing.
        wait_for(trace, 2)
        expected = wait_quiet(trace)
        for steps, sent in ACTIONS:
            # The keys go to the focused window: make sure it is ours before each action.
            xdotool("windowfocus", "--sync", window)
            for step in steps:
                if step[0] == "click":
                    # Relative to the window where it is now, not where it was first mapped.
                    xdotool("mousemove", "--sync", "--window", window, step[1], step[2])
                    xdotool("click", "1")
                elif step[0] == "key":
                    xdotool("key", step[1])
                else:
                    xdotool("type", "--delay", "30", step[1])
                time.sleep(0.15)
            expected += sent
            wait_for(trace, expected)
        time.sleep(0.5)
    finally:
        panel.kill()
        panel.wait()
    for call in calls(trace):
        print("\t".join(call[1:3]))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
