"""The pull-down menus in the real binary: opening, moving, walking to a neighbour, closing, an item."""
import os
import sys

from tmux_harness import run_tests, start_editor

BINARY = os.path.abspath(sys.argv[1])
BROWN = "48;2;170;85;0m"


def test_file_menu_opens_moves_walks_and_closes():
    pane = start_editor(BINARY, {"A.TVX": b"X=1\r\n"})
    try:
        pane.keys("F10")
        pane.wait_text("Otevři")
        rows = [pane.row(n)[1:16] for n in range(2, 7)]
        assert rows == [" Otevři        ", " Ulož          ", " ulož jAko F2  ", " Výpis kódů    ",
                        " Konec  Alt+F4 "], rows
        assert pane.row(25).startswith(" Vybere jiný soubor"), pane.row(25)
        pane.keys("Down")
        pane.wait_for(lambda ls: ls[24].startswith(" Uloží soubor"), what="second item's description")
        assert BROWN in pane.styled()[2] and BROWN not in pane.styled()[1]
        pane.keys("Right")
        pane.wait_for(lambda ls: ls[24].startswith(" Hledá text"), what="the Tools menu")
        assert pane.row(2)[11:29] == " nAjdi  F7/F8=dál ", pane.row(2)
        assert pane.row(4)[11:29] == " Používat COM1    ", pane.row(4)
        assert pane.row(6)[1:6] == "     ", pane.row(6)  # the File box is gone
        pane.keys("Escape")
        pane.wait_for(lambda ls: ls[24].startswith(" 1   Alt:do nabídky"), what="the editor's hints")
        assert pane.row(2).startswith("X=1 "), pane.row(2)
        # Alt+S opens it too; Konec quits.
        pane.keys("M-s")
        pane.wait_text("Konec  Alt+F4")
        pane.keys("k")
        assert pane.exit_status() == 0
    finally:
        pane.close()


if __name__ == "__main__":
    run_tests([test_file_menu_opens_moves_walks_and_closes])
