"""Start-up and shut-down of the real binary in an 80x25 tmux pane."""
import os
import subprocess
import sys

from tmux_harness import Pane, run_tests

BINARY = os.path.abspath(sys.argv[1])
MENU = " Soubor    nÁstroje    Nápověda"


def test_frame_title_and_exit_writes_the_settings():
    ini = b"2,cz,3,4,5,N\r\nTXT8 ,TVX12,\r\nhledat\r\nB.TVX       1,2,0\r\nsteptyps=abcdabcdabcdabcd\r\ncom2=/dev/null\r\n"
    with Pane(BINARY, ["a.tvx"], {"tovak.ini": ini, "A.TVX": b"X=1\r\n"}) as pane:
        lines = pane.wait_text("TOVAK BASIC verze 6.10")
        assert lines[0].startswith(MENU), lines[0]
        box = "\n".join(lines[6:15])
        assert "╔" in box and "╝" in box, box
        assert "Editor programovatelných modulů TOVAK" in box, box
        # The title goes after a second or two without a key.
        pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
        styled = pane.styled()
        assert "\x1b[" in styled[0], "menu bar has no colour"
        pane.keys("M-F4")
        assert pane.exit_status() == 0
        assert pane.file("tovak.ini") == (
            b"2,cz,3,4,5,N\r\nTXT8 ,TVX12,\r\nhledat\r\nA.TVX       0,0,0\r\nB.TVX       1,2,0\r\n"
            b"steptyps=abcdabcdabcdabcd\r\ncom2=/dev/null\r\n")


def test_a_key_ends_the_title_wait_and_is_not_passed_on():
    with Pane(BINARY) as pane:
        pane.wait_text("TOVAK BASIC verze 6.10")
        pane.keys("x")
        pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=1.5, what="title gone")
        pane.keys("M-F4")
        assert pane.exit_status() == 0
        assert pane.file("tovak.ini").startswith(b"1,cz,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nsteptyps=")


def test_unwritable_settings_are_reported():
    with Pane(BINARY) as pane:
        os.mkdir(os.path.join(pane.workdir, "tovak.ini"))  # cannot be replaced by a file
        pane.wait_text("TOVAK BASIC verze 6.10")
        pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
        pane.keys("M-F4")
        assert pane.exit_status() == 1
        assert any("tovak.ini" in l for l in pane.screen()), pane.screen()


def test_command_line_without_a_terminal():
    result = subprocess.run([BINARY], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=10)
    assert result.returncode == 2 and "terminal" in result.stderr, result
    assert result.stdout == ""
    for option, code in (("--help", 0), ("--version", 0), ("--bogus", 2)):
        result = subprocess.run([BINARY, option], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=10)
        assert result.returncode == code, (option, result)
        assert ("usage" in (result.stdout + result.stderr).lower()) == (option != "--version"), (option, result)


if __name__ == "__main__":
    run_tests([test_frame_title_and_exit_writes_the_settings, test_a_key_ends_the_title_wait_and_is_not_passed_on,
               test_unwritable_settings_are_reported, test_command_line_without_a_terminal])
