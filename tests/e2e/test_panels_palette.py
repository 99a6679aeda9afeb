"""The palette strip: right-click stores, left-click uses, middle-click
clears, each checked in palette.txt; the wheel and the scrollbar scroll it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SLOT_PITCH = 172 / 7
GREEN = (0, 200, 0, 255)


def slot_centre(index, scroll=0.0):
    return 314 + SLOT_PITCH * (index - scroll) + 10, 225


def palette_with(slots):
    lines = ["-"] * 100
    for index, text in slots.items():
        lines[index] = text
    return "\n".join(lines) + "\n"


class PaletteStrip(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")

    def tearDown(self):
        self.dir.cleanup()

    def line(self, name, index):
        try:
            lines = self.dir.read(name).split("\n")
        except OSError:
            return None
        return lines[index] if index < len(lines) else None

    def wait_line(self, name, index, expected):
        harness.wait_for(lambda: self.line(name, index) == expected,
                         what=f"line {index + 1} of {name} to be {expected!r}")

    def test_right_click_stores_left_click_uses_middle_click_clears(self):
        self.dir.write("palette.txt", palette_with({0: "10, 20, 30, 255"}))
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*slot_centre(0), (10, 20, 30, 255))
            p.click(*slot_centre(1), button=3)
            self.wait_line("palette.txt", 1, "255, 128, 0, 255")
            p.wait_pixel(*slot_centre(1), (255, 128, 0, 255))

            p.click(*slot_centre(0))
            self.wait_line("state.txt", 1, "10, 20, 30, 255")
            self.assertEqual(self.line("palette.txt", 0), "10, 20, 30, 255")

            # A left click on an empty slot stores the color, now the used one.
            p.click(*slot_centre(2))
            self.wait_line("palette.txt", 2, "10, 20, 30, 255")

            p.click(*slot_centre(1), button=2)
            self.wait_line("palette.txt", 1, "-")
            self.assertEqual(self.line("palette.txt", 0), "10, 20, 30, 255")
            self.assertEqual(self.line("palette.txt", 2), "10, 20, 30, 255")

    def test_wheel_and_scrollbar_scroll_the_strip(self):
        # Every second slot up to the green one has a color of its own, so
        # each notch's landing place shows.
        marks = {k: (20 * k, 40, 120, 255) for k in (2, 4, 6, 8)}
        slots = {k: ", ".join(map(str, rgba)) for k, rgba in marks.items()}
        self.dir.write("palette.txt", palette_with({**slots, 10: "0, 200, 0, 255"}))
        marks[10] = GREEN
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.move(*slot_centre(0))
            p.wait_pixel(*slot_centre(0), (58, 58, 54, 255))  # the hovered empty slot
            # Each notch towards the user moves two slots on. One notch, then
            # its effect: notches that share a frame count as one.
            for k in (2, 4, 6, 8, 10):
                p.xdotool("click", 5)
                p.wait_pixel(*slot_centre(k, scroll=k), marks[k])

            # The thumb's centre follows the mouse: 9 units right of its
            # first centre is 9 / 166 x 92 = 4.99 slots.
            p.drag(506, 242, 314 + 13 + 9, 242)
            p.move(200, 290)
            p.wait_pixel(*slot_centre(10, scroll=4.99), GREEN)
            p.wait_pixel(*slot_centre(5, scroll=4.99), (44, 44, 41, 255))  # an empty slot


if __name__ == "__main__":
    unittest.main(verbosity=2)
