"""The format menu: every format chosen from it shows on the format button
and is saved; Escape and a click outside close it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

FORMATS = ["RGBA", "HEX", "HSL", "HSLA", "HSB", "CMYK", "HWB", "OKLCH", "LAB", "GRAY", "YUV",
           "YPBPR", "XYZ", "XYY", "MUNSELL"]
BACKGROUND = (30, 30, 28, 255)
MENU_PANEL = (38, 38, 35, 255)
CONTROL = (44, 44, 41, 255)
BUTTON_FILL_PROBE = (450, 59)  # inside the format button, above its caption
FORMAT_BUTTON = (458, 71)
# Inside the menu panel, left of its cells; plain background while it is closed.
PANEL_PROBE = (330, 150)


def cell_centre(k):
    return 332 + 56.666668 * (k % 3) + 28, 92 + 20 * (k // 3) + 10


def caption(p):
    """The pixels of the format button's caption, as a comparable value."""
    _, _, rows = p.screenshot()
    x0, y0 = p.to_window(416, 63)
    x1, y1 = p.to_window(488, 79)
    return tuple(harness.pixel(rows, x, y) for y in range(y0, y1) for x in range(x0, x1))


class FormatMenu(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")

    def tearDown(self):
        self.dir.cleanup()

    def first_line(self):
        try:
            return self.dir.read("state.txt").split("\n")[0]
        except OSError:
            return None

    def test_every_format_is_chosen_shown_and_saved(self):
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*PANEL_PROBE, BACKGROUND)
            p.wait_pixel(*BUTTON_FILL_PROBE, CONTROL)
            captions = {}
            shown = caption(p)
            # HEX first, so that choosing RGBA at the end changes the format too.
            for k in list(range(1, len(FORMATS))) + [0]:
                name = FORMATS[k]
                before = shown
                p.click(*FORMAT_BUTTON)
                p.wait_pixel(*PANEL_PROBE, MENU_PANEL)
                p.click(*cell_centre(k))
                harness.wait_for(lambda: self.first_line() == name, what=f"state.txt to say {name}")
                p.wait_pixel(*PANEL_PROBE, BACKGROUND)
                # Away from the button, so that its fill is the idle one.
                p.move(200, 290)
                p.wait_pixel(*BUTTON_FILL_PROBE, CONTROL)
                shown = harness.wait_for(lambda: (c := caption(p)) != before and c,
                                         what=f"the caption of {name}")
                captions[name] = shown
            self.assertEqual(len(set(captions.values())), len(FORMATS))

    def test_escape_and_a_click_outside_close_the_menu(self):
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*PANEL_PROBE, BACKGROUND)
            p.click(*FORMAT_BUTTON)
            p.wait_pixel(*PANEL_PROBE, MENU_PANEL)
            p.key("Escape")
            p.wait_pixel(*PANEL_PROBE, BACKGROUND)

            p.click(*FORMAT_BUTTON)
            p.wait_pixel(*PANEL_PROBE, MENU_PANEL)
            p.click(150, 251)  # empty space between the color area and the value field
            p.wait_pixel(*PANEL_PROBE, BACKGROUND)

            # The button toggles it closed as well; the format never changed.
            p.click(*FORMAT_BUTTON)
            p.wait_pixel(*PANEL_PROBE, MENU_PANEL)
            p.click(*FORMAT_BUTTON)
            p.wait_pixel(*PANEL_PROBE, BACKGROUND)
            self.assertEqual(self.first_line(), "RGBA")


if __name__ == "__main__":
    unittest.main(verbosity=2)
