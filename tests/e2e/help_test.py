"""The help in the real binary: F1 on a word, a page reached through a menu of the
help, the Help menu's topics, and the help of an installed program in an empty
directory."""
import os
import signal
import subprocess
import sys
import tempfile

from tmux_harness import Pane, program_pid, run_tests, start_editor, wait_file

BINARY = os.path.abspath(sys.argv[1])
BUILD = os.path.dirname(BINARY)
SOURCE = b"X=1\r\n  GOTO START\r\nSTART:X=2\r\nSAVECODE\r\n"
HINTS = "   Alt:do nabídky"


def cursor(pane):
    shown = pane.tmux("display", "-p", "#{cursor_x},#{cursor_y}").stdout.strip()
    return tuple(int(n) + 1 for n in shown.split(","))


def wait_editor(pane, line):
    pane.wait_for(lambda ls: ls[24].startswith(f" {line}{HINTS}"), what=f"the editor on line {line}")


def test_f1_shows_the_page_of_the_word_and_esc_gives_the_text_back():
    pane = start_editor(BINARY, {"A.TVX": SOURCE}, "A.TVX")
    try:
        pane.literal("Q")  # an unsaved change, which the help must not lose
        pane.keys("Down", "Right", "Right", "Right")
        wait_editor(pane, 2)
        before = cursor(pane)
        pane.keys("F1")
        pane.wait_text("GOTO adresa")
        assert "Skoky" in pane.row(2), pane.row(2)
        assert pane.row(1).startswith(" Soubor"), "the menu bar stays: " + pane.row(1)
        assert pane.row(25).startswith(" ESC: ukončení"), pane.row(25)
        assert os.path.exists(os.path.join(pane.workdir, "tovak__.tmp"))
        # The cursor stands on the word in the page.
        column, row = cursor(pane)
        assert pane.row(row)[column - 1:column + 3] == "GOTO", (column, row, pane.row(row))
        pane.keys("Escape")
        wait_editor(pane, 2)
        assert pane.row(2).startswith("QX=1 "), pane.row(2)
        assert pane.row(3).startswith("  GOTO START "), pane.row(3)
        assert cursor(pane) == before, (cursor(pane), before)
        assert not os.path.exists(os.path.join(pane.workdir, "tovak__.tmp"))
        # The change is still unsaved: quitting asks, and "n" leaves the file as it was.
        pane.keys("M-F4")
        pane.wait_text("Uložit změny? a/n")
        pane.keys("n")
        assert pane.exit_status() == 0
        assert pane.file("A.TVX") == SOURCE
    finally:
        pane.close()


def test_an_end_from_outside_while_the_help_is_shown_keeps_the_users_text():
    for ending in ("SIGTERM", "closed terminal"):
        pane = start_editor(BINARY, {"A.TVX": SOURCE}, "A.TVX")
        try:
            pane.literal("Q")
            pane.keys("Down", "Right", "Right")
            wait_editor(pane, 2)
            pane.keys("F1")
            pane.wait_text("GOTO adresa")
            if ending == "SIGTERM":
                os.kill(program_pid(pane), signal.SIGTERM)
                assert pane.exit_status() == 128 + signal.SIGTERM, ending
                assert "tovak: unsaved text written to A.TVX.save" in pane.screen(), pane.screen()
            else:
                pane.tmux("kill-server")
            assert wait_file(os.path.join(pane.workdir, "A.TVX.save")) == b"Q" + SOURCE, ending
            assert not os.path.exists(os.path.join(pane.workdir, "tovak__.tmp")), ending
            assert pane.file("A.TVX") == SOURCE
        finally:
            pane.close()


def test_the_menu_of_the_last_page_leads_to_the_contents():
    pane = start_editor(BINARY, {"A.TVX": SOURCE}, "A.TVX")
    try:
        pane.keys("C-End")
        wait_editor(pane, 4)
        pane.keys("F1")
        pane.wait_text("SAVECODE n")
        pane.keys("NPage")
        pane.wait_text("Konec seznamu instrukcí")
        pane.wait_text(" Obsah ")
        assert pane.row(25).startswith(" Enter = obsah"), pane.row(25)
        pane.keys("Enter")
        pane.wait_text("TOVAK BASIC - seznam instrukcí")
        pane.keys("Escape")
        wait_editor(pane, 4)
        assert pane.row(5).startswith("SAVECODE "), pane.row(5)
    finally:
        pane.close()


def test_the_help_menu_runs_the_editor_topic():
    pane = start_editor(BINARY, {"A.TVX": SOURCE}, "A.TVX")
    try:
        pane.keys("M-n")
        pane.wait_text("seznam Instrukcí")
        pane.keys("e")
        pane.wait_text("Editor prostředí TOVAK")
        for label in ("Obrazovka", "Pohyb kurzoru", "Přehled kláves", "Hlášení"):
            assert any(line.startswith("║ " + label) for line in pane.screen()), label
        pane.keys("Tab")
        pane.keys("Enter")
        pane.wait_text("Pohyb kurzoru")
        pane.wait_text("PgUp zpět")
        pane.keys("Escape")
        wait_editor(pane, 1)
        assert pane.row(2).startswith("X=1 "), pane.row(2)
    finally:
        pane.close()


def test_an_installed_program_finds_its_help_in_an_empty_directory():
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
        for installed in ("bin/tovak", "share/tovak/tovak.hlp", "share/man/man1/tovak.1",
                          "share/tovak/examples/demo.tvx"):
            assert os.path.exists(os.path.join(prefix, installed)), installed
        manual = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", os.path.join(prefix, "share/man/man1/tovak.1")],
                                capture_output=True, text=True)
        assert manual.returncode == 0 and manual.stderr == "", manual.stderr
        pane = Pane(os.path.join(prefix, "bin/tovak"))
        try:
            pane.wait_text("TOVAK BASIC verze 6.10")
            pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
            assert os.listdir(pane.workdir) == [".tmux"], os.listdir(pane.workdir)
            pane.keys("M-n")
            pane.wait_text("seznam Instrukcí")
            pane.keys("k")
            pane.wait_text("TOVAK BASIC - kompilátor a modul")
            pane.keys("Escape")
            wait_editor(pane, 1)
            assert not os.path.exists(os.path.join(pane.workdir, "tovak__.tmp"))
        finally:
            pane.close()


if __name__ == "__main__":
    run_tests([test_f1_shows_the_page_of_the_word_and_esc_gives_the_text_back,
               test_an_end_from_outside_while_the_help_is_shown_keeps_the_users_text,
               test_the_menu_of_the_last_page_leads_to_the_contents,
               test_the_help_menu_runs_the_editor_topic,
               test_an_installed_program_finds_its_help_in_an_empty_directory])
