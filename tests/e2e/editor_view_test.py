"""The editor's view in the real binary: colouring, moves, scrolling and the compile command."""
import os
import sys

from tmux_harness import Pane, run_tests

BINARY = os.path.abspath(sys.argv[1])


def start(files, name="a.tvx"):
    pane = Pane(BINARY, [name], files)
    pane.wait_text("TOVAK BASIC verze 6.10")
    pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
    return pane


def cursor(pane):
    """The cursor's column and row, 1-based."""
    x, y = pane.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").stdout.split()
    return int(x) + 1, int(y) + 1


def test_keywords_moves_and_horizontal_scroll():
    lines = [b"goto loop ' jump", b"x" * 100] + [b"L%d" % i for i in range(2, 40)]
    pane = start({"A.TVX": b"\r\n".join(lines) + b"\r\n"})
    try:
        screen = pane.wait_text("GOTO loop ' jump")
        assert screen[0].rstrip().endswith("A.TVX"), screen[0]
        assert screen[24].startswith(" 1   Alt:do nabídky"), screen[24]
        assert cursor(pane) == (1, 2)
        # The keyword in blue, the rest of the code in black, the comment in yellow.
        styled = pane.styled()[1]
        blue, black, yellow = "38;2;0;0;170m", "38;2;0;0;0m", "38;2;255;255;85m"
        assert blue in styled.split("GOTO")[0], styled
        assert black in styled.split("GOTO")[1].split("loop")[0], styled
        assert yellow in styled.split("'")[1].split("jump")[0], styled
        # End of the long line: the view scrolls by tens and marks it.
        pane.keys("Down", "End")
        pane.wait_for(lambda ls: ls[1].startswith("<") and ls[2].startswith("<"), what="scroll marks")
        assert cursor(pane) == (71, 3)
        pane.keys("Home")
        pane.wait_for(lambda ls: ls[1].startswith("GOTO"), what="scrolled back")
        # Ctrl+End goes to the last line, whose number the status line shows.
        pane.keys("C-End")
        pane.wait_for(lambda ls: ls[24].startswith(" 40   Alt"), what="last line number")
        assert cursor(pane) == (4, 24)  # "L39" in the bottom row
        pane.keys("C-Home")
        pane.wait_for(lambda ls: ls[24].startswith(" 1   Alt"), what="first line number")
        assert cursor(pane) == (1, 2)
        pane.keys("M-F4")
        assert pane.exit_status() == 0
    finally:
        pane.close()


def test_compile_error_and_result_window():
    source = b"X=1\r\nX=2\r\nX=1 : GOTO NOWHERE\r\nX=3\r\n"
    pane = start({"B.TVX": source}, "b.tvx")
    try:
        pane.wait_text("X=1 : GOTO NOWHERE")
        pane.keys("F9")
        screen = pane.wait_text("NOWHERE  neznámé jméno")
        assert screen[24].startswith(" NOWHERE  neznámé jméno"), screen[24]
        assert cursor(pane) == (19, 4)
        # The error line stays until the next key, then the hints come back.
        pane.keys("Left")
        pane.wait_for(lambda ls: ls[24].startswith(" 3   Alt"), what="hints again")
        # The plain US layout (Alt+C) for typing; the screen loses its accents.
        pane.keys("M-c")
        pane.wait_for(lambda ls: ls[0].startswith(" Soubor    nAstroje    Napoveda"), what="plain menu bar")
        # Fixed source with nothing to send: the result window waits for a key.
        pane.keys("C-End")
        pane.keys("End")
        pane.keys("Enter")
        pane.literal("NOWHERE: OFFMOVE")
        pane.keys("F9")
        screen = pane.wait_text("ZKOMPILOVANO")
        assert any("ADRESA  BYTU  ODESLAT" in l for l in screen), screen
        assert any(l[28:].startswith("  0      ") and l[28:48].endswith(" NE") for l in screen), screen
        assert pane.file("B.TVX").endswith(b"NOWHERE: OFFMOVE\r\n")
        pane.keys("x")  # closes the window and is not typed
        pane.wait_for(lambda ls: not any("ZKOMPILOV" in l for l in ls), what="window closed")
        pane.keys("M-F4")
        assert pane.exit_status() == 0
        assert b"x" not in pane.file("B.TVX")
    finally:
        pane.close()


def test_result_window_of_code_to_send_waits_for_a_key():
    pane = start({"C.TVX": b"X=1\r\nL:\r\nX=X+1\r\nGOTO L\r\n"}, "c.tvx")
    try:
        pane.wait_text("GOTO L")
        pane.keys("F9")
        screen = pane.wait_text("ZKOMPILOV")
        assert any(l[28:].startswith("  0      ") and l[28:48].rstrip().endswith("Ano") for l in screen), screen
        assert pane.file("tvx_2.tmp")
        pane.keys("Down")  # closes the window and is not carried out
        pane.wait_for(lambda ls: not any("ZKOMPILOV" in l for l in ls), what="window closed")
        assert cursor(pane)[1] == 2, cursor(pane)
        pane.keys("M-F4")
        assert pane.exit_status() == 0
    finally:
        pane.close()


if __name__ == "__main__":
    run_tests([test_keywords_moves_and_horizontal_scroll, test_compile_error_and_result_window,
               test_result_window_of_code_to_send_waits_for_a_key])
