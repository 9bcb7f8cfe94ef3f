"""Input in the real binary: a paste that comes in bursts, and keys while the terminal is too small."""
import os
import sys
import time

from tmux_harness import run_tests, start_editor

BINARY = os.path.abspath(sys.argv[1])


def test_a_paste_in_bursts_is_pasted_text_to_its_end():
    pane = start_editor(BINARY, {"A.TVX": b"first line\r\nsecond\r\n"})
    try:
        pane.keys("Down", "End")
        # Pauses far longer than a key's sequence may take, a CR LF and the
        # end marker cut in two. The Czech layout must not touch the text.
        for burst in ["\x1b[200~zy 12", "34\r", "\nab\x1b[20", "1~"]:
            pane.literal(burst)
            time.sleep(0.4)
        pane.literal("z2")  # typed after the paste: through the layout
        pane.wait_for(lambda ls: ls[3].startswith("abyě"), what="typed keys after the paste")
        assert pane.row(3).startswith("secondzy 1234 ")
        assert pane.row(5).startswith(" ")
        assert "Soubor    nÁstroje" in pane.row(1)  # no Ctrl+J switched the layout
    finally:
        pane.close()


def test_keys_are_dropped_while_the_terminal_is_too_small():
    pane = start_editor(BINARY, {"A.TVX": b"first line\r\nsecond\r\n"})
    try:
        pane.tmux("resize-window", "-x", "60", "-y", "20")
        pane.wait_text("Terminál je příliš malý")
        pane.literal("typed")
        pane.keys("Enter", "Delete")
        pane.literal("\x1b[200~pasted\x1b[201~")
        time.sleep(0.5)
        pane.tmux("resize-window", "-x", "80", "-y", "25")
        pane.wait_text("Alt:do nabídky")
        pane.literal("X")
        pane.wait_for(lambda ls: ls[1].startswith("Xfirst line"), what="the key typed afterwards")
        assert pane.row(3).startswith("second ")
    finally:
        pane.close()


if __name__ == "__main__":
    run_tests([test_a_paste_in_bursts_is_pasted_text_to_its_end, test_keys_are_dropped_while_the_terminal_is_too_small])
