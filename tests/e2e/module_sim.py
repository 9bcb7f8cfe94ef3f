"""The module simulator on a pseudo-terminal, for end-to-end runs of the link.

A Simulator starts tools/module-sim (built beside the tovak binary) with the
given options, reads the path of its pseudo-terminal, and keeps its log of
exchanges (--verbose) in a file the test can read. It ends when the object is
closed, or when the test process ends (its standard input is our pipe).
"""
import os
import re
import shutil
import subprocess
import tempfile
import time


class Simulator:
    def __init__(self, tovak_binary, args=()):
        self.binary = os.path.join(os.path.dirname(os.path.abspath(tovak_binary)), "module-sim")
        self.log_file = tempfile.NamedTemporaryFile(prefix="module-sim-", suffix=".log", delete=False)
        self.process = subprocess.Popen([self.binary, "--verbose", *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log_file)
        self.path = self.process.stdout.readline().decode().strip()
        if not self.path.startswith("/dev/"):
            raise AssertionError("the simulator gave no pseudo-terminal: " + repr(self.path))

    def log(self):
        with open(self.log_file.name) as f:
            return f.read()

    def wait_log(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.log():
                return
            time.sleep(0.05)
        raise AssertionError(f"the simulator never logged {text!r}; its log:\n" + self.log())

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        os.unlink(self.log_file.name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def settings(device, request="N", step_types="aaaaaaaaaaaaaaaa", czech=True):
    """tovak.ini bytes with COM1 on `device`; without `czech` the keyboard
    types digits unshifted."""
    layout = "cz" if czech else ""
    return (f"1,{layout},1,4,1,{request}\r\nTXT8 ,TVX12,\r\n\r\nsteptyps={step_types}\r\n"
            f"com1={device}\r\n").encode()


def stepping_addresses(tovak_binary, source):
    """The trace-mark addresses of `source` (CP852 bytes), from the listing
    of a headless compile: each marked statement's code begins with the mark
    63."""
    work = tempfile.mkdtemp(prefix="tovak-e2e-steps-")
    try:
        with open(os.path.join(work, "S.TVX"), "wb") as f:
            f.write(source)
        subprocess.run([os.path.abspath(tovak_binary), "--compile", "S.TVX"], cwd=work, check=True,
                       capture_output=True)
        with open(os.path.join(work, "tovak.lst"), "rb") as f:
            listing = f.read().decode("cp852")
        return [int(m.group(1)) for m in re.finditer(r"^ (\d+)\t 63(?: |\r)", listing, re.M)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
