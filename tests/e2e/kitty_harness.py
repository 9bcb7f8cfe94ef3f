"""Runs the real tovak binary in a kitty terminal on a virtual X display.

tmux cannot send the events of the modifier keys alone (Alt pressed and
released, Alt with a Shift key); kitty's keyboard protocol reports them, and
xdotool makes them as a keyboard would. Each window gets its own Xvfb display
(the server picks a free number), its own working directory and kitty's
remote-control socket there, through which the screen is read.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

from tmux_harness import ScreenReader, shlex_quote


class KittyWindow(ScreenReader):
    def __init__(self, binary, args=(), files=None):
        self.workdir = tempfile.mkdtemp(prefix="tovak-kitty-")
        for name, data in (files or {}).items():
            with open(os.path.join(self.workdir, name), "wb") as out:
                out.write(data)
        self.xvfb = None
        self.kitty = None
        try:
            self._start(binary, args)
        except BaseException:
            self.close()
            raise

    def _start(self, binary, args):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.socket = "unix:" + os.path.join(self.workdir, ".kitty")
        command = " ".join([shlex_quote(binary)] + [shlex_quote(a) for a in args])
        self.kitty = subprocess.Popen(
            ["kitty", "--config", "NONE", "--class", "tovak-e2e", "--listen-on", self.socket,
             "-o", "allow_remote_control=yes", "-o", "clear_all_shortcuts=yes",
             "-o", "remember_window_size=no", "-o", "initial_window_width=90c", "-o", "initial_window_height=28c",
             "sh", "-c", f"{command}; echo EXIT=$?; sleep 600"],
            cwd=self.workdir, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.keycodes = modifier_keycodes(self.env)
        window = self.xdotool("search", "--sync", "--class", "tovak-e2e").split()[0]
        # No window manager gives the window the focus; the keys go to it
        # once it is mapped.
        for _ in range(100):
            if subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, capture_output=True,
                              timeout=30).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError("the kitty window never took the focus")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True, text=True,
                              timeout=30).stdout

    def keys(self, *steps):
        """xdotool steps, each ("keydown" | "keyup" | "key", KEYSYM), with a pause after each.

        The modifier keys go by their keycodes: given the keysym Shift_R,
        xdotool holds the left Shift as well."""
        for action, keysym in steps:
            self.xdotool(action, str(self.keycodes.get(keysym, keysym)))
            time.sleep(0.15)

    def screen(self):
        done = subprocess.run(["kitty", "@", "--to", self.socket, "get-text"], env=self.env,
                              capture_output=True, text=True, timeout=30)
        return done.stdout.split("\n") if done.returncode == 0 else []

    def close(self):
        for process in (self.kitty, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)


def modifier_keycodes(env):
    """The keycodes of the modifier keys in the display's keymap."""
    keymap = subprocess.run(["xkbcomp", "-xkb", env["DISPLAY"], "-"], env=env, check=True, capture_output=True,
                            text=True, timeout=30).stdout
    codes = dict(re.findall(r"<(\w+)>\s*=\s*(\d+);", keymap))
    keycodes = {}
    for name, keysym in re.findall(r"key <(\w+)>\s*{\s*\[\s*(\w+)", keymap):
        if keysym in ("Shift_L", "Shift_R", "Alt_L", "Control_L") and name in codes:
            keycodes[keysym] = int(codes[name])
    return keycodes
