"""Idle cost of the editor: CPU time used while it waits for a key.

Starts tovak in an 80x25 tmux pane on the given file, lets the title screen
pass, then reads the process's own CPU accounting (/proc/PID/stat, user +
system time) before and after an idle stretch.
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
        before = cpu_seconds(pid)
        time.sleep(seconds)
        used = cpu_seconds(pid) - before
        pane.keys("M-F4")
    print(f"{label}: {used:.3f} s CPU in {seconds} s idle (goal < 0.05 s)")


if __name__ == "__main__":
    main()
