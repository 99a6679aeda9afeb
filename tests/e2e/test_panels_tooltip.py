"""A tooltip appears once the mouse rests on a control, and not while the
left button is held."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TOOLTIP = (60, 60, 56, 255)
BACKGROUND = (30, 30, 28, 255)
HEX_BUTTON = (410, 268)
# "Copy hex" opens above the hex button (below it would leave the window):
# its box spans y 228 to 250. This point is in the box above the text, and
# between two palette slots when there is no tooltip.
TOOLTIP_PROBE = (410, 230.5)


class Tooltip(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")

    def tearDown(self):
        self.dir.cleanup()

    def test_shows_after_the_delay_and_hides_while_the_button_is_held(self):
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*TOOLTIP_PROBE, BACKGROUND)
            # The pointer arrives after this moment, so the box cannot show
            # sooner than the delay after it.
            moved_at = time.monotonic()
            p.move(*HEX_BUTTON)
            p.wait_pixel(*TOOLTIP_PROBE, TOOLTIP)
            self.assertGreaterEqual(time.monotonic() - moved_at, 0.55)

            p.xdotool("mousedown", 1)
            try:
                p.wait_pixel(*TOOLTIP_PROBE, BACKGROUND)
                # Held well past the delay, it stays hidden.
                deadline = time.monotonic() + 1.5
                while time.monotonic() < deadline:
                    self.assertTrue(harness.near(p.pixel_at(*TOOLTIP_PROBE), BACKGROUND),
                                    "tooltip shown while the button is held")
            finally:
                p.xdotool("mouseup", 1)
            p.wait_pixel(*TOOLTIP_PROBE, TOOLTIP)


if __name__ == "__main__":
    unittest.main(verbosity=2)
