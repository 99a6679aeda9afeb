"""The loupe's zoom: + and - (main and keypad) step through 4x, 8x and 16x,
each showing its number of screen pixels across, centred in the magnifier;
back at 8x the loupe is byte for byte what it was; the zoom lasts for the
session. ZED_LOUPE_SHOTS names a folder for the loupe's pictures at each zoom."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_desktop_picker import (COLOR_WINDOW, ColorWindow, loupe_window,  # noqa: E402
                                 open_loupe, window_pixels)

RED = (0xCC, 0x33, 0x11)
BLUE = (0x33, 0x66, 0xCC)
# Clear of the main window, which opens in the middle of the screen.
POINTER = (200, 150)
# Red up to 4 pixels right of the pointer, blue from there on.
EDGE = POINTER[0] + 4


def write_png(path, rows, width, height):
    import struct
    import zlib
    raw = b"".join(b"\0" + bytes(row[:width * 4]) for row in rows[:height])

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


@unittest.skipUnless(COLOR_WINDOW, "ZED_COLOR_WINDOW names the color window helper")
class LoupeZoom(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")

    def wait_zoom(self, p, magnification, across):
        """Until the loupe shows the red-blue edge where this zoom puts it:
        the block of capture column `across // 2 + 4` starts the blue."""
        inset = (248 - across * magnification) // 2
        blue_from = 8 + inset + (across // 2 + 4) * magnification
        if across // 2 < 4:
            blue_from = None

        def shown():
            window = loupe_window(p)
            if not window:
                return None
            rows = window_pixels(p, window)
            y = 8 + inset + 3 * magnification + magnification // 2
            left = harness.pixel(rows, 8 + inset + 1 + magnification // 2, y)
            if not harness.near(left, (*RED, 255), 0):
                return None
            if inset and not harness.near(harness.pixel(rows, 8, y), (28, 23, 20, 255), 12):
                return None
            if blue_from is not None:
                if not harness.near(harness.pixel(rows, blue_from + 2, y), (*BLUE, 255), 0):
                    return None
                if not harness.near(harness.pixel(rows, blue_from - 2, y), (*RED, 255), 0):
                    return None
            # The picture goes to the window in two requests (X caps one at
            # 256 KB: rows 0 to 247, then the rest), and a dump between them
            # has the last frame's lower rows: the same picture twice is whole.
            if window_pixels(p, window) != rows:
                return None
            return rows
        return harness.wait_for(shown, what=f"the loupe at {magnification}x")

    def test_plus_and_minus_step_the_zoom(self):
        shots = os.environ.get("ZED_LOUPE_SHOTS")
        with harness.XServer() as x:
            left = ColorWindow(x, 0, 0, EDGE, 1024, RED)
            right = ColorWindow(x, EDGE, 0, 1280 - EDGE, 1024, BLUE)
            self.addCleanup(left.close)
            self.addCleanup(right.close)
            with harness.Program(x, self.dir) as p:
                p.move(260, 100)
                open_loupe(p)
                p.xdotool("mousemove", *POINTER)
                at8 = self.wait_zoom(p, 8, 31)
                steps = [("plus", 16, 15), ("KP_Add", 16, 15), ("minus", 8, 31),
                         ("KP_Subtract", 4, 61), ("minus", 4, 61), ("equal", 8, 31)]
                for key, magnification, across in steps:
                    p.key(key)
                    rows = self.wait_zoom(p, magnification, across)
                    if shots:
                        write_png(os.path.join(shots, f"loupe_{magnification}x.png"), rows,
                                  264, 318)
                # Back at 8x, the same bytes as before any zoom.
                self.assertEqual(rows, at8)

                # The zoom stays for the next pick of the session.
                p.key("KP_Add")
                self.wait_zoom(p, 16, 15)
                p.key("Escape")
                harness.wait_for(lambda: loupe_window(p) is None, what="the loupe to hide")
                p.move(260, 100)
                open_loupe(p)
                p.xdotool("mousemove", *POINTER)
                self.wait_zoom(p, 16, 15)
                p.key("Escape")
            # A new session starts at 8x.
            with harness.Program(x, self.dir) as p:
                p.move(260, 100)
                open_loupe(p)
                p.xdotool("mousemove", *POINTER)
                self.wait_zoom(p, 8, 31)
                p.key("Escape")


if __name__ == "__main__":
    unittest.main(verbosity=2)
