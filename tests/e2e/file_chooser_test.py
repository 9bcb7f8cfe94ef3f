"""The file chooser in the real binary: Open by a part of a name typed in the list, Save as, a recent file by its
number, Konec, and what is left on disk."""
import os
import sys

from tmux_harness import run_tests, start_editor

BINARY = os.path.abspath(sys.argv[1])


def test_open_save_as_and_reopen_from_the_recent_list():
    files = {"alpha.tvx": b"A=1\r\n", "prog.tvx": b"P=1\r\n", "PRIMA.TVX": b"R=1\r\n", "longnames.tvx": b""}
    pane = start_editor(BINARY, files, name="other.tvx")
    try:
        pane.keys("F10")
        pane.wait_text("Otevři")
        pane.keys("o")
        pane.wait_for(lambda ls: ls[3].ljust(80)[23:31] == " Otevři ", what="the chooser's title")
        label = (pane.workdir + "/") if len(pane.workdir) + 1 <= 15 else ".." + (pane.workdir + "/")[-17:]
        assert pane.row(5)[23:].startswith(" " + label + "ALPHA.TVX"), pane.row(5)
        assert [pane.row(n)[23:36] for n in (6, 7, 8, 9)] == [" ALPHA.TVX   ", " PRIMA.TVX   ", " PROG.TVX    ",
                                                              " " * 13], [pane.row(n) for n in (6, 7, 8, 9)]
        assert pane.row(25).startswith(' "*"=nabídne všechny soubory TVX'), pane.row(25)
        # The list, then "pro": PRIMA for "p" and "pr", PROG for "pro".
        pane.keys("Tab")
        pane.literal("pro")
        pane.wait_for(lambda ls: "PROG.TVX" in ls[4], what="PROG.TVX in the name field")
        pane.keys("Enter")
        pane.wait_for(lambda ls: ls[0].ljust(80)[65:77] == "PROG.TVX    " and ls[1].startswith("P=1"), what="PROG.TVX loaded")

        pane.literal("X")
        pane.wait_for(lambda ls: ls[1].startswith("XP=1"), what="the edit")
        pane.keys("F2")
        pane.wait_for(lambda ls: ls[3].ljust(80)[23:29] == " Ulož ", what="Save as")
        pane.literal("kopie")
        pane.keys("Enter")
        pane.wait_for(lambda ls: ls[0].ljust(80)[65:77] == "KOPIE.TVX   ", what="KOPIE.TVX current")

        pane.keys("F10")
        pane.wait_text("1.PROG.TVX")
        assert pane.row(8)[1:17] == " 2.OTHER.TVX    ", pane.row(8)
        pane.keys("1")
        pane.wait_for(lambda ls: ls[0].ljust(80)[65:77] == "PROG.TVX    " and ls[1].startswith("P=1"), what="PROG.TVX again")

        pane.keys("F10")
        pane.wait_text("Konec  Alt+F4")
        pane.keys("k")
        assert pane.exit_status() == 0
        assert pane.file("prog.tvx") == b"P=1\r\n"
        assert pane.file("KOPIE.TVX") == b"XP=1\r\n"
        assert not os.path.exists(os.path.join(pane.workdir, "PROG.TVX"))
        recent = [line[:12] for line in pane.file("tovak.ini").split(b"\r\n")[3:6]]
        assert recent == [b"PROG.TVX    ", b"KOPIE.TVX   ", b"OTHER.TVX   "], pane.file("tovak.ini")
    finally:
        pane.close()


if __name__ == "__main__":
    run_tests([test_open_save_as_and_reopen_from_the_recent_list])
