"""Extreme window sizes: nothing crashes and the window keeps drawing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LIGHT_BUTTON = (226, 226, 229, 255)
PICK_SCREEN_PROBE = (414, 18)  # inside "Pick Screen", off its caption


class ExtremeSizes(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "OKLCH\n255, 128, 0, 255\n0\n0\n")

    def tearDown(self):
        self.dir.cleanup()

    def test_tiny_and_very_wide_windows(self):
        with harness.XServer(width=4200, height=1024) as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*PICK_SCREEN_PROBE, LIGHT_BUTTON)
            p.resize(10, 10)
            p.move(5, 5, content=False)
            # At 10 x 10 the content block is far larger than the window: only
            # the background of the header shows.
            p.wait_pixel(5, 5, (30, 30, 28, 255), content=False, tolerance=40)
            p.resize(4000, 300)
            p.move(300, 150)
            p.wait_pixel(*PICK_SCREEN_PROBE, LIGHT_BUTTON)
            self.assertIsNone(p.proc.poll())
            # The header's close button sits at the far right.
            # A screenshot holds only what lies on the screen.
            p.xdotool("windowmove", p.window, 0, 0)
            harness.wait_for(lambda: p.geometry()[:2] == (0, 0), what="the window to move")
            scale, _, _ = p.layout()
            view_w = 4000 / scale

            def close_icon_drawn():
                _, _, rows = p.screenshot()
                return any(harness.pixel(rows, int((view_w - 20 + dx) * scale), int(16 * scale))[0] > 80
                           for dx in range(-2, 3))
            harness.wait_for(close_icon_drawn, what="the close icon at the right end")
            p.resize(520, 330)
            p.wait_pixel(*PICK_SCREEN_PROBE, LIGHT_BUTTON)
            self.assertIsNone(p.proc.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
