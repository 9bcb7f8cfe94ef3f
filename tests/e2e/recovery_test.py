"""Unsaved text survives SIGTERM and a closed terminal in the real binary."""
import os
import signal
import sys

from tmux_harness import Pane, program_pid, run_tests, wait_file

BINARY = os.path.abspath(sys.argv[1])


def start(args, files):
    pane = Pane(BINARY, args, files)
    pane.wait_text("TOVAK BASIC verze 6.10")
    pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
    return pane


def typed(pane, text, row=2):
    pane.literal(text)
    pane.wait_for(lambda ls: ls[row - 1].startswith(text), what=f"typed {text!r}")


def test_sigterm_writes_the_text_beside_its_file_without_replacing_one():
    files = {"A.TVX": b"X=1\r\n", "A.TVX.save": b"older\r\n"}
    with start(["a.tvx"], files) as pane:
        typed(pane, "ab")  # still in the cursor line, not written back
        os.kill(program_pid(pane), signal.SIGTERM)
        assert pane.exit_status() == 128 + signal.SIGTERM
        lines = pane.screen()
        assert any(l == "tovak: unsaved text written to A.TVX.save.1" for l in lines), lines
        # The terminal is back: the shell's own output follows on the main screen.
        assert not any(l.startswith(" Soubor") for l in lines), lines
        assert pane.file("A.TVX.save.1") == b"abX=1\r\n"
        assert pane.file("A.TVX.save") == b"older\r\n"
        assert pane.file("A.TVX") == b"X=1\r\n"


def test_sigterm_without_changes_writes_nothing():
    with start(["a.tvx"], {"A.TVX": b"X=1\r\n"}) as pane:
        os.kill(program_pid(pane), signal.SIGTERM)
        assert pane.exit_status() == 128 + signal.SIGTERM
        assert not any("tovak:" in l for l in pane.screen()), pane.screen()
        assert sorted(os.listdir(pane.workdir)) == [".tmux", "A.TVX"]


def test_a_closed_terminal_keeps_a_text_without_a_name():
    with start([], {}) as pane:
        typed(pane, "ab")
        pane.keys("Enter")
        typed(pane, "cd", row=3)
        pane.tmux("kill-server")  # the terminal goes away: a hang-up
        assert wait_file(os.path.join(pane.workdir, "TOVAK.save")) == b"ab\r\ncd\r\n"


if __name__ == "__main__":
    run_tests([test_sigterm_writes_the_text_beside_its_file_without_replacing_one,
               test_sigterm_without_changes_writes_nothing, test_a_closed_terminal_keeps_a_text_without_a_name])
