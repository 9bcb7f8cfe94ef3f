"""The modifier keys alone in a real kitty terminal: Alt pressed and released opens and closes the
File menu, Alt with the left Shift switches the layout at once, Alt with the right Shift does not."""
import os
import sys

from kitty_harness import KittyWindow
from tmux_harness import run_tests

BINARY = os.path.abspath(sys.argv[1])
ACCENTED_BAR = " Soubor    nÁstroje    Nápověda"
PLAIN_BAR = " Soubor    nAstroje    Napoveda"


def start():
    window = KittyWindow(BINARY, ["a.tvx"], {"A.TVX": b"X=1\r\n"})
    window.wait_text("TOVAK BASIC verze 6.10")
    window.wait_for(lambda ls: ls[1].startswith("X=1"), what="the text after the title")
    return window


def press(keysym):
    return ("keydown", keysym)


def release(keysym):
    return ("keyup", keysym)


def test_alt_alone_opens_and_closes_the_file_menu():
    with start() as window:
        window.keys(press("Alt_L"), release("Alt_L"))
        window.wait_for(lambda ls: ls[24].startswith(" Vybere jiný soubor"), what="the File menu")
        assert window.row(2)[1:16] == " Otevři        ", window.row(2)
        window.keys(press("Alt_L"), release("Alt_L"))
        window.wait_for(lambda ls: ls[24].startswith(" 1   Alt:do nabídky"), what="the editor again")
        assert window.row(2).startswith("X=1 "), window.row(2)
        # Alt+S opens it too, and its Alt, released afterwards, does not close it.
        window.keys(press("Alt_L"), ("key", "s"), release("Alt_L"))
        window.wait_text("Konec  Alt+F4")
        window.keys(("key", "Escape"))
        window.wait_for(lambda ls: ls[24].startswith(" 1   Alt"), what="closed by Esc")


def test_alt_with_left_shift_switches_the_layout_once_whichever_goes_up_first():
    with start() as window:
        # Shift up first: the switch is shown once Alt is up, with no further key.
        window.keys(press("Alt_L"), press("Shift_L"), release("Shift_L"), release("Alt_L"))
        window.wait_for(lambda ls: ls[0].startswith(PLAIN_BAR), what="the plain menu bar")
        # Alt up first.
        window.keys(press("Alt_L"), press("Shift_L"), release("Alt_L"), release("Shift_L"))
        window.wait_for(lambda ls: ls[0].startswith(ACCENTED_BAR), what="the accented menu bar")
        # Neither opened a menu on its way.
        assert window.row(25).startswith(" 1   Alt:do nabídky"), window.row(25)
        window.keys(press("Alt_L"), ("key", "F4"), release("Alt_L"))
        assert window.exit_status() == 0
        assert window.file("tovak.ini").startswith(b"1,cz,")


def test_alt_with_right_shift_is_no_layout_switch():
    with start() as window:
        window.keys(press("Alt_L"), press("Shift_R"), release("Shift_R"), release("Alt_L"))
        # Alt went up with no key between: the File menu, over the unchanged bar.
        window.wait_for(lambda ls: ls[24].startswith(" Vybere jiný soubor"), what="the File menu")
        assert window.row(1).startswith(ACCENTED_BAR), window.row(1)


if __name__ == "__main__":
    run_tests([test_alt_alone_opens_and_closes_the_file_menu,
               test_alt_with_left_shift_switches_the_layout_once_whichever_goes_up_first,
               test_alt_with_right_shift_is_no_layout_switch])
