"""The cross-built zedudoz.exe under Wine on a private Xvfb server, for the
end-to-end tests of the Windows build: its own Wine prefix, one run at a
time, and the pointer, pixels, windows and clipboard seen from X."""

import contextlib
import fcntl
import os
import shutil
import struct
import subprocess
import tempfile
import time

import harness

WINDOWS_EXE = os.environ.get("ZED_WINDOWS_EXE", "")
DESKTOP_SIZE = (1024, 768)
# The header's background, which the program's first frame draws in the
# window's top-left corner after it has made the window frameless.
HEADER_BACKGROUND = (30, 30, 28)


def xwd_pixel(data, x, y):
    """(R, G, B) of one pixel of an xwd dump of 24 or 32 bits per pixel; Xvfb
    dumps Wine's windows with 24."""
    header = struct.unpack(">25I", data[:100])
    header_size, byte_order = header[0], header[7]
    bits_per_pixel, bytes_per_line = header[11], header[12]
    masks = header[14:17]
    ncolors = header[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported xwd depth {bits_per_pixel}")
    size = bits_per_pixel // 8
    start = header_size + ncolors * 12 + y * bytes_per_line + x * size
    value = int.from_bytes(data[start:start + size], "little" if byte_order == 0 else "big")
    return tuple((value & mask) >> ((mask & -mask).bit_length() - 1) for mask in masks)


@contextlib.contextmanager
def wine_session(prefix_name, with_window_manager=False, wait_window=True, **program_args):
    """A WineProgram on a fresh X server with its main window shown (unless
    it opens none: wait_window false); its Wine prefix (beside the
    executable, created on first use) is held for this program alone until
    the session ends."""
    prefix = os.path.join(os.path.dirname(os.path.abspath(WINDOWS_EXE)), prefix_name)
    with contextlib.ExitStack() as stack:
        os.makedirs(prefix, exist_ok=True)
        lock = stack.enter_context(open(prefix + ".lock", "w"))
        fcntl.flock(lock, fcntl.LOCK_EX)
        xserver = stack.enter_context(harness.XServer())
        if with_window_manager:
            stack.enter_context(harness.window_manager(xserver))
        program = WineProgram(xserver, prefix, **program_args)
        stack.callback(program.close)
        if wait_window:
            program.wait_window()
        yield program


class WineProgram:
    """zedudoz.exe under Wine, by default inside a Wine virtual desktop of
    DESKTOP_SIZE at the screen's origin, whose background has the color
    `background` (R, G, B); `dpi` is the system's display resolution."""

    def __init__(self, xserver, prefix, virtual_desktop=True, background=None, state_file=None,
                 dpi=96, args=()):
        self.env = xserver.env({
            "WINEPREFIX": prefix,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No Mono or Gecko: the prompts to install them would wait forever.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.dir = tempfile.mkdtemp(prefix="zedudoz-wine-")
        shutil.copy2(WINDOWS_EXE, os.path.join(self.dir, "zedudoz.exe"))
        if state_file is not None:
            with open(os.path.join(self.dir, "state.txt"), "w", newline="") as f:
                f.write(state_file)
        if not os.path.isfile(os.path.join(prefix, "system.reg")):
            self.wine("wineboot", "-i", timeout=300)
        if background is not None:
            # Read when the desktop starts.
            self.wine("wine", "reg", "add", r"HKCU\Control Panel\Colors", "/v", "Background",
                      "/t", "REG_SZ", "/d", " ".join(map(str, background)), "/f")
        # Set every time: the prefix keeps what the previous session chose.
        self.wine("wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                  "/t", "REG_DWORD", "/d", str(dpi), "/f")
        cmd = ["wine", "zedudoz.exe", *args]
        if virtual_desktop:
            cmd = ["wine", "explorer", "/desktop=zedudoz,%dx%d" % DESKTOP_SIZE, "zedudoz.exe",
                   *args]
        self.log = os.path.join(self.dir, "wine.txt")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(cmd, env=self.env, cwd=self.dir, stdout=log, stderr=log)
        self.window = None

    def wine(self, *cmd, timeout=120):
        subprocess.run(cmd, env=self.env, capture_output=True, timeout=timeout, check=True)
        # Let the prefix's server and helpers finish before the next step.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout)

    def state_line(self, index):
        """Line `index` of the program's state file, or None."""
        try:
            with open(os.path.join(self.dir, "state.txt"), newline="") as f:
                lines = f.read().splitlines()
        except OSError:
            return None
        return lines[index] if index < len(lines) else None

    def xprop(self, *args):
        r = subprocess.run(["xprop", *args], env=self.env, capture_output=True, text=True,
                           timeout=10)
        return r.stdout

    def output(self):
        with open(self.log, "rb") as log:
            return log.read().decode(errors="replace")

    def xdotool(self, *args):
        return harness.run(["xdotool", *map(str, args)], self.env)

    def wait_window(self):
        def find():
            if self.proc.poll() is not None:
                raise AssertionError("wine exited: " + self.output())
            ids = harness.find_windows(self.env, "--onlyvisible", "--name", harness.WINDOW_TITLE)
            return ids[0] if ids else None
        self.window = harness.wait_for(find, timeout=120, what="the program's window under Wine")

        def drawn():
            corner = self.window_pixel(3, 3)
            return corner is not None and harness.near(corner, HEADER_BACKGROUND)
        harness.wait_for(drawn, timeout=60, what="the program's first frame")

    def key(self, *names):
        self.xdotool("key", "--window", self.window, *names)

    def pointer(self):
        return harness.pointer_position(self.env["DISPLAY"])

    def move(self, x, y):
        self.xdotool("mousemove", x, y)
        harness.wait_for(lambda: self.pointer() == (x, y), what=f"the pointer at ({x}, {y})")

    def drag(self, start, end, steps=8):
        """A left-button drag on the screen, in steps as a hand would."""
        self.move(*start)
        self.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.xdotool("mousemove", start[0] + (end[0] - start[0]) * i // steps,
                         start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.02)  # pacing of a hand-driven drag, not a wait for an effect
        self.xdotool("mouseup", 1)

    def pixel_of(self, window, x, y):
        r = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env,
                           capture_output=True, timeout=30)
        return xwd_pixel(r.stdout, x, y) if r.returncode == 0 else None

    def desktop_pixel(self, x, y):
        """A pixel of the virtual desktop's window."""
        ids = harness.find_windows(self.env, "--onlyvisible", "--name", "Wine desktop")
        return self.pixel_of(ids[0], x, y) if ids else None

    def window_pixel(self, x, y):
        """A pixel of the program's main window."""
        return self.pixel_of(self.window, x, y)

    def geometry(self, window=None):
        """(x, y, width, height) of a window on the screen (the main window by
        default), or None once it is gone. From xwininfo: xdotool misplaces
        windows nested in the virtual desktop's window."""
        r = subprocess.run(["xwininfo", "-id", str(window or self.window)], env=self.env,
                           capture_output=True, timeout=10)
        values = dict(line.strip().split(":", 1) for line in r.stdout.decode().splitlines()
                      if ":" in line)
        try:
            return tuple(int(values[key]) for key in (
                "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        except (KeyError, ValueError):
            return None

    def windows_of_size(self, size):
        """Top-left corners, on the screen, of the mapped windows of the given size."""
        corners = []
        for window in harness.find_windows(self.env, "--onlyvisible", "--name", ""):
            geometry = self.geometry(window)
            if geometry is not None and geometry[2:] == size:
                corners.append(geometry[:2])
        return corners

    def wait_geometry(self, expected, what):
        seen = []

        def check():
            seen[:] = [self.geometry()]
            return seen[0] == expected
        try:
            harness.wait_for(check, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                           capture_output=True, timeout=10)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else None

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        # The next session's programs must not join the ending server.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
