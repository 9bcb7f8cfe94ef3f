"""What the module link costs: a download of about 14000 code bytes to the
simulated module at 9600 baud, and the editor waiting for a module that is
not there.

The download runs headless (tovak --download) against module-sim with its
line timing. Its speed is the code bytes per second between the first code
byte sent and the module's answer to the last chunk, read from a trace of
the line, as a ratio to the protocol's floor: every code byte, every chunk's
check byte and every answer takes 11 bits at 9600 baud, and the next byte
goes out only after the echo of the last. The CPU time of an untraced run is
set against its wall time. Then the editor waits 10 s on F9 with a module
that never answers, and its CPU time is read from /proc.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from module_sim import Simulator, settings  # noqa: E402
from terminal_cost import cpu_seconds, find_pid  # noqa: E402
from tmux_harness import start_editor  # noqa: E402

BYTE_SECONDS = 11 / 9600
LINES = 3470  # four code bytes each, and the prologue


def program():
    return "".join(f"X={1000 + i % 9000}\r\n" for i in range(LINES)).encode()


def child_cpu(run):
    """Runs `run` and returns its result with the CPU seconds its children used."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = run()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return result, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def download_speed(binary, work):
    with open(os.path.join(work, "BIG.TVX"), "wb") as f:
        f.write(program())
    with Simulator(binary, ["--line-timing"]) as sim:
        trace = os.path.join(work, "trace.log")
        subprocess.run([binary, "--download", "BIG.TVX", "--port", sim.path, "--trace", trace], cwd=work,
                       check=True, capture_output=True)
        with open(trace) as f:
            lines = f.read().splitlines()
        table = subprocess.run([binary, "--compile", "BIG.TVX"], cwd=work, check=True, capture_output=True)
        code_bytes = int(table.stdout.decode().splitlines()[2].split()[1])
        # Time, direction and value of every byte on the line.
        bytes_seen = [(float(m.group(1)), m.group(2), int(m.group(3), 16))
                      for m in (re.match(r"\s*([\d.]+) (->|<-) ([0-9A-F]{2})", line) for line in lines) if m]
        sent = [b for b in bytes_seen if b[1] == "->"]
        first_code_ms = sent[6][0]  # after the command packet
        last_answer_ms = next(t for t, d, v in reversed(bytes_seen) if d == "<-" and v == 80)
        chunks = -(-code_bytes // 16)
        floor_s = (code_bytes + 2 * chunks) * BYTE_SECONDS
        measured_s = (last_answer_ms - first_code_ms) / 1000
        print(f"download of {code_bytes} code bytes at 9600 baud: {code_bytes / measured_s:.1f} bytes/s, "
              f"{floor_s / measured_s:.3f} of the protocol's floor ({code_bytes / floor_s:.1f} bytes/s) "
              f"(goal: >= 0.9)")

        start = time.monotonic()
        _, cpu = child_cpu(lambda: subprocess.run([binary, "--download", "BIG.TVX", "--port", sim.path], cwd=work,
                                                  check=True, capture_output=True))
        wall = time.monotonic() - start
        print(f"download without a trace: {cpu:.3f} s CPU in {wall:.2f} s, {100 * cpu / wall:.2f}% of its wall time "
              f"(goal: < 5%)")


def absent_module_cpu(binary):
    with Simulator(binary, ["--silent"]) as sim, \
            start_editor(binary, {"A.TVX": b"X=1\r\n", "tovak.ini": settings(sim.path)}, "A.TVX") as pane:
        pid = find_pid(pane, os.path.basename(binary))
        pane.keys("F9")
        pane.wait_text("ODESLÁNÍ DAT")
        before = cpu_seconds(pid)
        time.sleep(10)
        cpu = cpu_seconds(pid) - before
        pane.keys("x")
        pane.wait_text("4 přenos přerušen uživatelem")
        print(f"editor waiting 10 s for an absent module: {cpu:.3f} s CPU (goal: < 0.1 s)")
        pane.keys("M-F4")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tovak-bench-link-") as work:
        download_speed(binary, work)
    absent_module_cpu(binary)


if __name__ == "__main__":
    main()
