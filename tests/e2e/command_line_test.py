"""The editor started on a file in another directory, named in UTF-8."""
import os
import shutil
import sys
import tempfile

from tmux_harness import Pane, run_tests

BINARY = os.path.abspath(sys.argv[1])


def test_a_file_elsewhere_named_with_accents_is_edited_in_its_directory():
    project = tempfile.mkdtemp(prefix="tovak-e2e-project-")
    try:
        sub = os.path.join(project, "sub")
        os.mkdir(sub)
        with open(os.path.join(sub, "CAS.TVX"), "wb") as f:
            f.write('X=1\r\nPRINT "čas"\r\n'.encode("cp852"))
        with Pane(BINARY, [os.path.join(sub, "čas.tvx")]) as pane:
            lines = pane.wait_text('PRINT "čas"')
            assert lines[0].rstrip().endswith("CAS.TVX"), lines[0]
            pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
            pane.keys("End")
            pane.literal(" X")
            pane.wait_text("X=1 X")
            pane.keys("M-F4")
            pane.wait_text("Uložit změny? a/n")
            pane.keys("a")
            assert pane.exit_status() == 0
            # The text went back to the file it came from, the settings beside it.
            assert sorted(os.listdir(sub)) == ["CAS.TVX", "tovak.ini"], os.listdir(sub)
            with open(os.path.join(sub, "CAS.TVX"), "rb") as f:
                assert f.read() == 'X=1 X\r\nPRINT "čas"\r\n'.encode("cp852")
            with open(os.path.join(sub, "tovak.ini"), "rb") as f:
                assert b"\r\nCAS.TVX     " in f.read()
            assert not os.path.exists(os.path.join(pane.workdir, "tovak.ini"))
    finally:
        shutil.rmtree(project, ignore_errors=True)


if __name__ == "__main__":
    run_tests([test_a_file_elsewhere_named_with_accents_is_edited_in_its_directory])
