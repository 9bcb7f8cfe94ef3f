"""What the editor costs in a real terminal.

Starts tovak in an 80x25 tmux pane (on a file when one is given), lets the
title screen pass, then reads the process's own accounting: CPU time from
/proc/PID/stat (user + system) and the bytes it wrote from /proc/PID/io
(wchar, which is all its terminal output), around an idle stretch and
around single keys.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from tmux_harness import Pane  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def bytes_written(pid):
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    raise RuntimeError("no wchar")


def key_cost(pane, pid, keys):
    """Bytes written for one key, once the screen has settled."""
    before = bytes_written(pid)
    pane.keys(*keys)
    last, stable_since = before, time.time()
    while time.time() - stable_since < 0.5:
        time.sleep(0.05)
        now = bytes_written(pid)
        if now != last:
            last, stable_since = now, time.time()
    return last - before


def find_pid(pane, name):
    shell_pid = pane.tmux("display-message", "-p", "#{pane_pid}").stdout.strip()
    for _ in range(100):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            ppid = stat.rsplit(")", 1)[1].split()[1]
            if comm == name and ppid == shell_pid:
                return int(entry)
        time.sleep(0.05)
    raise RuntimeError("tovak process not found")


def main():
    binary, label = sys.argv[1], sys.argv[2]
    files = {}
    args = []
    if len(sys.argv) > 3:
        with open(sys.argv[3], "rb") as f:
            files["BENCH.TVX"] = f.read()
        args = ["BENCH.TVX"]
    seconds = 10
    with Pane(os.path.abspath(binary), args, files) as pane:
        pid = find_pid(pane, os.path.basename(binary))
        time.sleep(3)  # past the title screen
        cpu_before, out_before = cpu_seconds(pid), bytes_written(pid)
        time.sleep(seconds)
        cpu, out = cpu_seconds(pid) - cpu_before, bytes_written(pid) - out_before
        print(f"{label}: {cpu:.3f} s CPU and {out} bytes written in {seconds} s idle (goals: < 0.05 s, 0 bytes)")
        if args:
            print(f"{label}: PgDn on a full screen: {key_cost(pane, pid, ['PageDown'])} bytes written "
                  f"(goal: under one screen of cells with their colour changes)")
            # Into the middle of the assignment on line 6, away from keywords
            # (a keyword that stops being one is recoloured, which costs more).
            for key in ["C-Home"] + ["Down"] * 5 + ["Home"] + ["Right"] * 5:
                key_cost(pane, pid, [key])
            print(f"{label}: typing one character mid-line: {key_cost(pane, pid, ['x'])} bytes written "
                  f"(goal: under 64)")
        pane.keys("M-F4")


if __name__ == "__main__":
    main()
