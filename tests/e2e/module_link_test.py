"""The module link end to end: the real binary in tmux against the module
simulator on a pseudo-terminal: F9's download with its checksum, a chunk the
module asks for again, a bad checksum, no module, stepping with a format
change kept in tovak.ini, and the headless --download and --receive-data."""
import os
import subprocess
import sys

from module_sim import Simulator, settings, stepping_addresses
from tmux_harness import Pane, run_tests, start_editor

BINARY = os.path.abspath(sys.argv[1])

PROGRAM = "X=0\r\nSMYCKA:\r\nX=X+1\r\nOUT(3)=1\r\nGOTO SMYCKA\r\n".encode("cp852")
STEPPING = ("POCET=0\r\nSOUCET=0\r\nZNAKY=16706\r\nSMYCKA:\r\n!3\r\nPOCET=POCET+1\r\n"
            "SOUCET=SOUCET+POCET\r\nOUT(3)=1\r\nGOTO SMYCKA\r\n").encode("cp852")
HINTS = "Alt:do nabídky"


def editor_on(sim, source, name="A.TVX", **ini):
    return start_editor(BINARY, {name: source, "tovak.ini": settings(sim.path, **ini)}, name)


def test_f9_downloads_and_returns_after_the_checksum():
    with Simulator(BINARY) as sim, editor_on(sim, PROGRAM) as pane:
        pane.keys("F9")
        sim.wait_log("checksum")
        pane.wait_text(HINTS)
        screen = "\n".join(pane.screen())
        assert "chybný" not in screen and "přerušen" not in screen, screen
        log = sim.log()
        assert "block at 0," in log and "block complete" in log, log


def test_a_chunk_the_module_asks_for_again_is_sent_again():
    with Simulator(BINARY, ["--repeat-chunk", "2", "--chunk", "8"]) as sim, editor_on(sim, PROGRAM) as pane:
        pane.keys("F9")
        sim.wait_log("checksum")
        pane.wait_text(HINTS)
        assert "chunk 2 asked again" in sim.log(), sim.log()
        assert "přerušen" not in "\n".join(pane.screen())


def test_a_bad_checksum_is_reported():
    with Simulator(BINARY, ["--bad-checksum"]) as sim, editor_on(sim, PROGRAM) as pane:
        pane.keys("F9")
        pane.wait_text("chybný kontrolní součet")


def test_without_a_module_a_key_ends_the_wait():
    with Simulator(BINARY, ["--silent"]) as sim, editor_on(sim, PROGRAM) as pane:
        pane.keys("F9")
        pane.wait_text("Na COM1 připoj modul a resetuj ho")
        pane.wait_text("ODESLÁNÍ DAT")
        pane.keys("x")
        pane.wait_text("4 přenos přerušen uživatelem")


def test_stepping_shows_the_variables_and_keeps_a_changed_format():
    steps = stepping_addresses(BINARY, STEPPING)
    assert len(steps) == 3, steps
    args = ["--step", ",".join(map(str, steps)), "--step-delay", "50"]
    with Simulator(BINARY, args) as sim, editor_on(sim, STEPPING) as pane:
        pane.keys("F9")
        pane.wait_text("MEZERA:další krok  šipky:formát  ESC:konec")
        # The first stop: variable k holds k.
        lines = pane.wait_text("POCET=1")
        assert any("SOUCET=2" in line for line in lines), lines
        assert "Proměnné" in lines[2], lines[2]
        # The stopped line stands highlighted (brown) in the text.
        row = next(i for i, line in enumerate(pane.styled()) if line.startswith("\x1b") and "POCET=POCET+1" in line)
        assert "48;2;170;85;0" in pane.styled()[row], pane.styled()[row]
        pane.keys("Space")
        pane.wait_text("POCET=2")
        sim.wait_log("stop at " + str(steps[1]))
        pane.keys("Right")
        pane.wait_text("POCET=%00000000 00000010")
        pane.keys("Down", "Down", "Left")
        pane.wait_text('ZNAKY="')
        pane.keys("Escape")
        pane.wait_text(HINTS)
        pane.keys("M-F4")
        assert pane.exit_status() == 0
        assert b"\r\nsteptyps=badaaaaaaaaaaaaa\r\ncom1=" + sim.path.encode() in pane.file("tovak.ini"), \
            pane.file("tovak.ini")


def run_headless(args, files, cwd):
    for name, data in files.items():
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(data)
    return subprocess.run([BINARY, *args], cwd=cwd, capture_output=True, timeout=60)


def test_headless_download_and_its_exit_codes():
    with Pane(BINARY, ["--version"]) as scratch:
        work = scratch.workdir
        with Simulator(BINARY) as sim:
            done = run_headless(["--download", "a.tvx", "--port", sim.path, "--trace", "trace.log"],
                                {"A.TVX": PROGRAM}, work)
            assert done.returncode == 0, done
            assert done.stdout.decode().startswith("     ZKOMPILOVÁNO\n"), done.stdout
            trace = open(os.path.join(work, "trace.log")).read()
            assert " -> 02   2\n" in trace and " <- 02   2\n" in trace, trace[:400]
        with Simulator(BINARY, ["--bad-checksum"]) as sim:
            bad = run_headless(["--download", "a.tvx", "--port", sim.path], {}, work)
            assert bad.returncode == 3, bad
            assert bad.stderr.decode().endswith(f"tovak: {sim.path}: chybný kontrolní součet\n"), bad.stderr
        with Simulator(BINARY, ["--silent"]) as sim:
            silent = run_headless(["--download", "a.tvx", "--port", sim.path, "--wait", "1"], {}, work)
            assert silent.returncode == 3, silent
            assert silent.stderr.decode().endswith(f"tovak: {sim.path}: no module answered within 1 s\n"), \
                silent.stderr
        broken = run_headless(["--download", "b.tvx"], {"B.TVX": b"GOTO NIKAM\r\n"}, work)
        assert broken.returncode == 1, broken
        steps = stepping_addresses(BINARY, STEPPING)
        with Simulator(BINARY, ["--step", ",".join(map(str, steps))]) as sim:
            stepped = run_headless(["--download", "s.tvx", "--port", sim.path], {"S.TVX": STEPPING}, work)
            assert stepped.returncode == 0, stepped
            assert b"stepping needs the editor" in stepped.stderr, stepped.stderr


def test_headless_reception_into_data1_txt():
    with Pane(BINARY, ["--version"]) as scratch:
        work = scratch.workdir
        logged = bytes(range(256)) * 2 + bytes([1, 2, 3])
        with open(os.path.join(work, "logged.bin"), "wb") as f:
            f.write(logged)
        with Simulator(BINARY, ["--data", os.path.join(work, "logged.bin"), "--line-timing"]) as sim:
            got = run_headless(["--receive-data", "--port", sim.path, "--layout", "1,0,10", "--request", "1"], {},
                               work)
            assert got.returncode == 0, got
            assert got.stdout == b"DATA1.TXT\n", got.stdout
            rows = [logged[i:i + 10] for i in range(0, len(logged), 10)]
            expected = "\r\n".join("\t".join(str(b) for b in row) for row in rows)
            if len(logged) % 10 == 0:
                expected += "\r\n"
            with open(os.path.join(work, "DATA1.TXT"), "rb") as f:
                assert f.read() == expected.encode(), "DATA1.TXT differs"
        with Simulator(BINARY, ["--data-pattern", "40", "--bad-data-chunk", "2:16"]) as sim:
            failed = run_headless(["--receive-data", "--port", sim.path, "--request", "1"], {}, work)
            assert failed.returncode == 3, failed
            assert failed.stderr.decode().endswith(f"tovak: {sim.path}: 2 přenos přerušen\n"), failed.stderr
            assert not os.path.exists(os.path.join(work, "DATA2.TXT"))
        with Simulator(BINARY, ["--silent"]) as sim:
            silent = run_headless(["--receive-data", "--port", sim.path, "--request", "1", "--wait", "1"], {}, work)
            assert silent.returncode == 3, silent
            assert b"no module answered within 1 s" in silent.stderr, silent.stderr


if __name__ == "__main__":
    run_tests([
        test_f9_downloads_and_returns_after_the_checksum,
        test_a_chunk_the_module_asks_for_again_is_sent_again,
        test_a_bad_checksum_is_reported,
        test_without_a_module_a_key_ends_the_wait,
        test_stepping_shows_the_variables_and_keeps_a_changed_format,
        test_headless_download_and_its_exit_codes,
        test_headless_reception_into_data1_txt,
    ])
