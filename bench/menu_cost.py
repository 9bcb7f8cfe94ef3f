"""What the pull-down menus cost in a real terminal.

Starts tovak in an 80x25 tmux pane on a file that fills the text area and
reads the bytes the process wrote (/proc/PID/io, as terminal_cost.py does)
for opening the File menu, for moving its highlight by one item, and for
closing it again.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from terminal_cost import find_pid, key_cost  # noqa: E402
from tmux_harness import Pane  # noqa: E402


def main():
    binary = sys.argv[1]
    lines = [b"LINE%02d: X = X + %d ' a comment to fill the row" % (i, i) for i in range(40)]
    recent = b"".join(b"%-12s0,0,0\r\n" % name for name in [b"BENCH.TVX", b"OTHER1.TVX", b"OTHER2.TXT"])
    files = {"BENCH.TVX": b"\r\n".join(lines) + b"\r\n",
             "tovak.ini": b"1,cz,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\n" + recent + b"steptyps=aaaaaaaaaaaaaaaa\r\n"}
    with Pane(os.path.abspath(binary), ["BENCH.TVX"], files) as pane:
        pid = find_pid(pane, os.path.basename(binary))
        time.sleep(3)  # past the title screen
        opened = key_cost(pane, pid, ["F10"])
        moved = [key_cost(pane, pid, ["Down"]) for _ in range(3)]
        closed = key_cost(pane, pid, ["Escape"])
        print(f"File menu: {opened} bytes written to open it (8 items over a full screen of text)")
        print(f"File menu: {max(moved)} bytes written to move the highlight by one item "
              f"(largest of {moved}; goal: under 300)")
        print(f"File menu: {closed} bytes written to close it (the text under the box drawn again)")
        pane.keys("M-F4")


if __name__ == "__main__":
    main()
