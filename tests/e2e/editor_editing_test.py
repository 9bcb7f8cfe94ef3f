"""Typing, the clipboard, search and replace, and the save prompt in the real binary."""
import os
import sys

from tmux_harness import Pane, run_tests

BINARY = os.path.abspath(sys.argv[1])


def start(files):
    pane = Pane(BINARY, ["a.tvx"], files)
    pane.wait_text("TOVAK BASIC verze 6.10")
    pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
    return pane


def test_edit_copy_paste_replace_and_save_on_exit():
    pane = start({"A.TVX": b"first line\r\nsecond\r\n"})
    try:
        # A new line, typed, selected with Shift+Home and copied.
        pane.keys("End", "Enter")
        pane.literal("new")
        pane.wait_for(lambda ls: ls[2].startswith("new"), what="typed line")
        pane.keys("S-Home", "C-c")
        # Pasted at the end of the next line.
        pane.keys("Down", "End", "C-v")
        pane.wait_for(lambda ls: ls[3].startswith("secondnew"), what="pasted text")
        # Replace with a confirmation.
        pane.keys("C-f")
        pane.wait_text("Najdi text / TAB=změň text")
        pane.literal("SECOND")
        pane.keys("Tab")
        pane.wait_text("změnit na")
        pane.literal("other")
        pane.keys("Enter")
        pane.wait_text("ENTER=změnit/f8=pokračuj".replace("č", "Č"))
        pane.keys("Enter")
        pane.wait_for(lambda ls: ls[3].startswith("othernew"), what="replaced text")
        # A search that finds nothing says so.
        pane.keys("C-f")
        pane.wait_text("Najdi text / TAB=změň text")
        pane.literal("missing")
        pane.keys("Enter")
        pane.wait_text('TEXT "missing" NENALEZEN')
        # Leaving asks to save; Esc stays, "a" saves and ends.
        pane.keys("M-F4")
        pane.wait_text("Uložit změny? a/n")
        pane.keys("Escape")
        pane.wait_for(lambda ls: not any("Uložit změny" in l for l in ls), what="prompt gone")
        pane.keys("M-F4")
        pane.wait_text("Uložit změny? a/n")
        pane.keys("a")
        assert pane.exit_status() == 0
        assert pane.file("A.TVX") == b"first line\r\nnew\r\nothernew\r\n"
        assert pane.file("tovak.ini").startswith(b"1,cz,")
        assert not os.path.exists(os.path.join(pane.workdir, "tovak.tmp"))
    finally:
        pane.close()


def test_answering_no_leaves_the_file_alone():
    pane = start({"A.TVX": b"keep\r\n"})
    try:
        pane.literal("xx")
        pane.wait_for(lambda ls: ls[1].startswith("xxkeep"), what="typed text")
        pane.keys("M-F4")
        pane.wait_text("Uložit změny? a/n")
        pane.keys("n")
        assert pane.exit_status() == 0
        assert pane.file("A.TVX") == b"keep\r\n"
    finally:
        pane.close()


if __name__ == "__main__":
    run_tests([test_edit_copy_paste_replace_and_save_on_exit, test_answering_no_leaves_the_file_alone])
