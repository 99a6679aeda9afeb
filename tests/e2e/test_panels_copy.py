"""The copy buttons put their texts on the clipboard; the "Current" swatch
shows the last copied color and a click on it brings that color back."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

HEX_BUTTON = (410, 268)
VALUES_BUTTON = (283, 268)
NEW_SWATCH = (380, 40)
CURRENT_SWATCH = (380, 70)
FIRST_SLOT = (324, 225)
ORANGE = (255, 128, 0, 255)
NAVY = (10, 20, 30, 255)


class CopyButtons(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")
        self.dir.write("palette.txt", "10, 20, 30, 255\n" + "-\n" * 99)

    def tearDown(self):
        self.dir.cleanup()

    def color_line(self):
        try:
            return self.dir.read("state.txt").split("\n")[1]
        except (OSError, IndexError):
            return None

    def test_copies_and_goes_back_to_the_last_copied_color(self):
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*CURRENT_SWATCH, ORANGE)
            p.click(*HEX_BUTTON)
            harness.wait_for(lambda: p.clipboard() == "#FF8000", what="the hex code on the clipboard")
            p.click(*VALUES_BUTTON)
            harness.wait_for(lambda: p.clipboard() == "255, 128, 0, 255",
                             what="the values on the clipboard")

            p.click(*FIRST_SLOT)
            harness.wait_for(lambda: self.color_line() == "10, 20, 30, 255", what="the slot's color")
            p.wait_pixel(*NEW_SWATCH, NAVY)
            p.wait_pixel(*CURRENT_SWATCH, ORANGE)

            p.click(*CURRENT_SWATCH)
            harness.wait_for(lambda: self.color_line() == "255, 128, 0, 255",
                             what="the last copied color back")
            p.wait_pixel(*NEW_SWATCH, ORANGE)
            # Going back is no copy: the clipboard keeps the values.
            self.assertEqual(p.clipboard(), "255, 128, 0, 255")


if __name__ == "__main__":
    unittest.main(verbosity=2)
