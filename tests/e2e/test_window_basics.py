"""The window opens with its configuration and keeps its layout when resized."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BACKGROUND = (30, 30, 28, 255)


class WindowBasics(unittest.TestCase):
    def setUp(self):
        self.program_dir = harness.ProgramDir()

    def tearDown(self):
        self.program_dir.cleanup()

    def test_opens_at_its_size_and_scales_with_the_window(self):
        with harness.XServer() as x, harness.Program(x, self.program_dir) as p:
            self.assertEqual(p.geometry()[2:], (520, 330))
            p.wait_pixel(3, 3, BACKGROUND, content=False)
            # The close button's cross sits at the right end of the header.
            _, _, rows = p.screenshot()
            cross = [harness.pixel(rows, xx, yy) for xx in range(336, 345) for yy in range(12, 21)]
            self.assertTrue(any(c[0] > 80 for c in cross), "close icon not drawn")
            p.resize(1040, 660)
            # At twice the size the header is 64 pixels high: its bottom line
            # moves from row 32 to row 64.
            def header_line_at_64():
                _, _, rows = p.screenshot()
                return (harness.near(harness.pixel(rows, 200, 60), BACKGROUND)
                        and harness.pixel(rows, 200, 64)[0] > 40)
            harness.wait_for(header_line_at_64, what="the header to scale")


if __name__ == "__main__":
    unittest.main(verbosity=2)
