"""The cross-built Windows executable's screen picker under Wine on Xvfb: P
starts a pick, the loupe appears beside the pointer, an arrow key nudges the
pointer, and a left click over a known color puts its hex code on the
clipboard.

Wine's low-level mouse hook only sees clicks that reach a Wine window, so
the program runs inside a Wine virtual desktop whose background is the known
color: the click lands on the desktop, the hook takes it, and the capture
reads the desktop's pixels."""

import contextlib
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

WINDOWS_EXE = os.environ.get("ZED_WINDOWS_EXE", "")
DESKTOP_SIZE = (1024, 768)
BACKGROUND = (0x12, 0xAB, 0x34)
BACKGROUND_HEX = "#12AB34"
LOUPE_SIZE = (264, 318)
LOUPE_GAP = 24
# A point of the desktop far from the main window, which Wine centres.
PICK_POINT = (100, 100)
# A pixel of the "New" swatch, which shows the current color, in the window
# at its start size of 520 x 330.
NEW_SWATCH = (380, 72)
# Without a state file the program starts with HSV 205, 0.85, 0.95.
DEFAULT_COLOR = (36, 156, 242)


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


def wine_env(xserver, prefix):
    return xserver.env({
        "WINEPREFIX": prefix,
        "WINEARCH": "win64",
        "WINEDEBUG": "-all",
        # No Mono or Gecko: the prompts to install them would wait forever.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })


@contextlib.contextmanager
def locked_prefix(path):
    """A Wine prefix of this test's own, one run at a time; created on first use."""
    os.makedirs(path, exist_ok=True)
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield path


class WineDesktop:
    """zedudoz.exe inside a Wine virtual desktop on its own Xvfb server."""

    def __init__(self, xserver, prefix):
        self.env = wine_env(xserver, prefix)
        self.dir = tempfile.mkdtemp(prefix="zedudoz-wine-pick-")
        shutil.copy2(WINDOWS_EXE, os.path.join(self.dir, "zedudoz.exe"))
        if not os.path.isfile(os.path.join(prefix, "system.reg")):
            self.wine("wineboot", "-i", timeout=300)
        # The desktop's background color, read when the desktop starts.
        self.wine("wine", "reg", "add", r"HKCU\Control Panel\Colors", "/v", "Background",
                  "/t", "REG_SZ", "/d", " ".join(map(str, BACKGROUND)), "/f")
        size = "%dx%d" % DESKTOP_SIZE
        self.log = os.path.join(self.dir, "wine.txt")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(
                ["wine", "explorer", "/desktop=zedpick," + size, "zedudoz.exe"], env=self.env,
                cwd=self.dir, stdout=log, stderr=log)
        self.window = None

    def wine(self, *cmd, timeout=120):
        subprocess.run(cmd, env=self.env, capture_output=True, timeout=timeout, check=True)
        # Let the prefix's server and helpers finish before the next step.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout)

    def xdotool(self, *args):
        return harness.run(["xdotool", *map(str, args)], self.env)

    def wait_window(self):
        def find():
            if self.proc.poll() is not None:
                with open(self.log, "rb") as log:
                    raise AssertionError("wine exited: " + log.read().decode(errors="replace"))
            r = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", harness.WINDOW_TITLE],
                env=self.env, capture_output=True, timeout=10)
            ids = r.stdout.decode().split()
            return ids[0] if ids else None
        self.window = harness.wait_for(find, timeout=120, what="the program's window under Wine")

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        self.xdotool("mousemove", x, y)
        harness.wait_for(lambda: self.pointer() == (x, y), what=f"the pointer at ({x}, {y})")

    def pixel_of(self, window, x, y):
        r = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env,
                           capture_output=True, timeout=30)
        return xwd_pixel(r.stdout, x, y) if r.returncode == 0 else None

    def desktop_pixel(self, x, y):
        """A pixel of the virtual desktop's window, which sits at the screen's origin."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Wine desktop"],
                           env=self.env, capture_output=True, timeout=10)
        ids = r.stdout.decode().split()
        return self.pixel_of(ids[0], x, y) if ids else None

    def window_pixel(self, x, y):
        """A pixel of the program's main window."""
        return self.pixel_of(self.window, x, y)

    def wait_loupe_at(self, corner, what):
        """Waits until the only loupe-sized window on the screen has its top-left
        corner at `corner` (None: until there is none)."""
        expected = [] if corner is None else [corner]
        seen = []

        def check():
            seen[:] = self.windows_of_size(LOUPE_SIZE)
            return seen == expected
        try:
            harness.wait_for(check, timeout=60, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; loupe-sized windows at {seen}") from None

    def windows_of_size(self, size):
        """Top-left corners, on the screen, of the mapped windows of the given size."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=self.env,
                           capture_output=True, timeout=10)
        corners = []
        for window in r.stdout.decode().split():
            # xwininfo, not xdotool: the latter misplaces windows nested in
            # the virtual desktop's window.
            info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True,
                                  timeout=10).stdout.decode()
            values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
            try:
                geometry = tuple(int(values[key]) for key in (
                    "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
            except (KeyError, ValueError):
                continue  # the window went away meanwhile
            if geometry[2:] == size:
                corners.append(geometry[:2])
        return corners

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                           capture_output=True, timeout=10)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else None

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


@unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
class WindowsPick(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isfile(WINDOWS_EXE), WINDOWS_EXE)
        prefix = os.path.join(os.path.dirname(os.path.abspath(WINDOWS_EXE)), "wineprefix-pick")
        stack = contextlib.ExitStack()
        self.addCleanup(stack.close)
        stack.enter_context(locked_prefix(prefix))
        xserver = stack.enter_context(harness.XServer())
        self.desktop = WineDesktop(xserver, prefix)
        stack.callback(self.desktop.close)
        self.desktop.wait_window()
        harness.wait_for(lambda: self.desktop.desktop_pixel(*PICK_POINT) == BACKGROUND, timeout=60,
                         what="the desktop's background color")
        self.assertEqual(self.desktop.windows_of_size(LOUPE_SIZE), [], "a loupe before the pick")

    def start_pick_at(self, point):
        self.desktop.move(*point)
        self.desktop.xdotool("key", "--window", self.desktop.window, "p")

    def wait_swatch(self, expected, what):
        seen = []

        def check():
            seen[:] = [self.desktop.window_pixel(*NEW_SWATCH)]
            return seen[0] is not None and harness.near(seen[0], expected)
        try:
            harness.wait_for(check, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None

    def test_escape_restores_the_color_after_the_live_preview(self):
        self.wait_swatch(DEFAULT_COLOR, "the default color")

        self.start_pick_at(PICK_POINT)
        # The loupe sits 24 pixels right of and below the pointer.
        self.desktop.wait_loupe_at((PICK_POINT[0] + LOUPE_GAP, PICK_POINT[1] + LOUPE_GAP),
                                   "the loupe beside the pointer")
        self.wait_swatch(BACKGROUND, "the live preview of the pixel under the pointer")

        self.desktop.xdotool("key", "--window", self.desktop.window, "Escape")
        self.desktop.wait_loupe_at(None, "the loupe to hide")
        self.wait_swatch(DEFAULT_COLOR, "the color from before the pick")

    def test_click_copies_the_hex_of_the_pixel_under_the_pointer(self):
        # Near the desktop's bottom-right corner the loupe flips to the left
        # of and above the pointer, staying on the desktop's one monitor.
        corner = (DESKTOP_SIZE[0] - 30, DESKTOP_SIZE[1] - 30)
        self.start_pick_at(corner)
        self.desktop.wait_loupe_at((corner[0] - LOUPE_GAP - LOUPE_SIZE[0],
                                    corner[1] - LOUPE_GAP - LOUPE_SIZE[1]), "the flipped loupe")

        # Holding Right moves the pointer to the right only.
        self.desktop.xdotool("keydown", "--window", self.desktop.window, "Right")
        try:
            harness.wait_for(lambda: self.desktop.pointer()[0] > corner[0], what="the nudge")
        finally:
            self.desktop.xdotool("keyup", "--window", self.desktop.window, "Right")
        x, y = self.desktop.pointer()
        self.assertEqual(y, corner[1])

        self.desktop.xdotool("click", "1")
        seen = []

        def copied():
            seen[:] = [self.desktop.clipboard()]
            return seen[0] == BACKGROUND_HEX
        try:
            harness.wait_for(copied, what="the picked hex on the clipboard")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None
        self.desktop.wait_loupe_at(None, "the loupe to hide")
        self.wait_swatch(BACKGROUND, "the picked color")


if __name__ == "__main__":
    unittest.main(verbosity=2)
