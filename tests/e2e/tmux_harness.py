"""Runs the real tovak binary in an 80x25 tmux pane for end-to-end tests.

Each session gets its own tmux server socket and working directory, so tests
can run in parallel and leave nothing behind.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time


class ScreenReader:
    """Reading and waiting on the screen of a terminal that runs tovak; a
    subclass gives screen() (the rows as text), workdir and close()."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def row(self, n):
        """Row n (1-based), padded to 80 columns."""
        lines = self.screen()
        return (lines[n - 1] if n - 1 < len(lines) else "").ljust(80)

    def wait_for(self, predicate, timeout=10.0, what="screen"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.screen()
            if lines and predicate(lines):
                return lines
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}; screen was:\n" + "\n".join(self.screen()))

    def wait_text(self, text, timeout=10.0):
        return self.wait_for(lambda lines: any(text in line for line in lines), timeout, repr(text))

    def exit_status(self, timeout=10.0):
        # The shell may echo the release of the last key before the line.
        def status(lines):
            found = [m for m in (re.search(r"EXIT=(\d+)", line) for line in lines) if m]
            return int(found[0].group(1)) if found else None
        return status(self.wait_for(lambda ls: status(ls) is not None, timeout, "program exit"))

    def file(self, name):
        with open(os.path.join(self.workdir, name), "rb") as f:
            return f.read()


class Pane(ScreenReader):
    def __init__(self, binary, args=(), files=None, width=80, height=25, env=None):
        self.workdir = tempfile.mkdtemp(prefix="tovak-e2e-")
        for name, data in (files or {}).items():
            with open(os.path.join(self.workdir, name), "wb") as out:
                out.write(data)
        self.socket = os.path.join(self.workdir, ".tmux")
        command = " ".join([shlex_quote(binary)] + [shlex_quote(a) for a in args])
        # Keep the pane open after the program exits, so its exit status can be read.
        full_env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        full_env.update(env or {})
        env_prefix = " ".join(f"{k}={shlex_quote(v)}" for k, v in full_env.items())
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                  "-c", self.workdir, f"env {env_prefix} {command}; echo EXIT=$?; sleep 600")
        self.tmux("set-option", "-g", "remain-on-exit", "on")

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-S", self.socket, *args], check=check,
                              capture_output=True, text=True, timeout=30)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def literal(self, text):
        self.tmux("send-keys", "-l", text)

    def screen(self):
        return self.tmux("capture-pane", "-p").stdout.split("\n")

    def styled(self):
        return self.tmux("capture-pane", "-p", "-e").stdout.split("\n")

    def close(self):
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.workdir, ignore_errors=True)


def start_editor(binary, files, name="a.tvx"):
    """A pane running the editor on `name`, once the title screen has gone."""
    pane = Pane(binary, [name], files)
    pane.wait_text("TOVAK BASIC verze 6.10")
    pane.wait_for(lambda ls: not any("TOVAK BASIC verze" in l for l in ls), timeout=5, what="title gone")
    return pane


def program_pid(pane):
    """The editor's process: the only child of the pane's shell."""
    shell = int(pane.tmux("display-message", "-p", "#{pane_pid}").stdout.strip())
    with open(f"/proc/{shell}/task/{shell}/children") as children:
        return int(children.read().split()[0])


def wait_file(path, timeout=10.0):
    """The bytes of a file another process writes, once it is there."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            time.sleep(0.2)  # let the writer finish
            with open(path, "rb") as f:
                return f.read()
        time.sleep(0.05)
    raise AssertionError(f"{path} was not written")


def shlex_quote(s):
    import shlex
    return shlex.quote(s)


def run_tests(tests):
    """Runs the test functions, prints a summary line, exits non-zero on failure."""
    import sys
    import traceback
    failed = 0
    for test in tests:
        try:
            test()
            print(f"ok   {test.__name__}")
        except Exception:
            failed += 1
            print(f"FAIL {test.__name__}")
            traceback.print_exc()
    print(f"{len(tests) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
