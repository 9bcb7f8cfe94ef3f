"""The Tools items of the module link end to end: "načíst Data" into
DATA1.TXT, opened in the editor, and "načíst Hodnotu" with its values,
both reached through the Tools menu."""
import os
import sys

from module_sim import Simulator, settings
from tmux_harness import run_tests, start_editor

BINARY = os.path.abspath(sys.argv[1])


def tools_item(pane, hot_letter, opens):
    """Chooses a Tools item by its hot letter and waits for what it opens."""
    pane.keys("M-a")
    pane.wait_for(lambda ls: any("Hodnotu" in line for line in ls), timeout=3, what="the Tools menu")
    pane.keys(hot_letter)
    pane.wait_text(opens, timeout=3)


def test_data_reception_opens_data1_txt():
    with Simulator(BINARY, ["--data-pattern", "20"]) as sim, \
            start_editor(BINARY, {"A.TVX": b"X=1\r\n", "tovak.ini": settings(sim.path, request="1")}, "A.TVX") as pane:
        tools_item(pane, "d", "Uspořádání načtených dat")
        pane.keys("Enter")
        lines = pane.wait_text("DATA1.TXT")
        assert lines[0].rstrip().endswith("DATA1.TXT"), lines[0]
        # Four items in the first row, one in each further row.
        expected = "0\t1\t2\t3\r\n" + "".join(f"{n}\r\n" for n in range(4, 20))
        assert pane.file("DATA1.TXT") == expected.encode(), pane.file("DATA1.TXT")
        lines = pane.wait_text("DATA1.TXT")
        assert lines[1].split() == ["0", "1", "2", "3"], lines[1]


def test_value_reception_shows_each_value_until_esc():
    with Simulator(BINARY, ["--value", "4711", "--reply-delay", "20"]) as sim, \
            start_editor(BINARY, {"A.TVX": b"X=1\r\n", "tovak.ini": settings(sim.path, czech=False)},
                         "A.TVX") as pane:
        tools_item(pane, "h", "Prijem hodnoty")
        pane.literal("5")
        pane.keys("Enter")
        lines = pane.wait_text("hodnota: 47")
        sim.wait_log("request 5: value")
        value = int(next(line for line in lines if "hodnota: " in line).split("hodnota: ")[1].split()[0])
        assert value >= 4711, value
        # Each reply shows the next value.
        pane.wait_text(f"hodnota: {value + 1}")
        pane.keys("Escape")
        pane.wait_text("Alt:do nabidky")


if __name__ == "__main__":
    run_tests([test_data_reception_opens_data1_txt, test_value_reception_shows_each_value_until_esc])
