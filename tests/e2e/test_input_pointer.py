"""Drags and the mouse wheel on the strips and channel rows of the real
window, checked through state.txt and the copied value text."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

NEW_SWATCH = (380, 40)  # the "New" swatch's lower half: the current color
HUE_STRIP = (266, 130)
ALPHA_STRIP = (293, 130)
AREA = (130, 130)
WHEEL_UP, WHEEL_DOWN = 4, 5  # X buttons: away from the user, towards


def row_y(i):
    return 119 + 25 * i


class InputPointer(harness.ProgramCase):
    def drag(self, p, start, end, steps=8):
        """A drag that waits for the press to change the color before it
        moves, and for the color to settle before it lets go, so that the
        press and the end are each seen by a frame of their own."""
        swatch = lambda: p.pixel_at(*NEW_SWATCH)  # noqa: E731
        before = swatch()
        p.move(*start)
        p.xdotool("mousedown", 1)
        harness.wait_for(lambda: swatch() != before, what="the press to change the color")
        for i in range(1, steps + 1):
            t = i / steps
            p.xdotool("mousemove", *p.to_screen(start[0] + (end[0] - start[0]) * t,
                                                start[1] + (end[1] - start[1]) * t))
            time.sleep(0.02)  # pacing of a hand-driven drag, not a wait for an effect
        last = [None]

        def settled():
            now, last[0] = last[0], swatch()
            return now == last[0]
        harness.wait_for(settled, what="the color to settle at the end of the drag")
        p.xdotool("mouseup", 1)

    def wheel(self, p, point, button, color):
        """One notch, then its effect, so that two notches never share a frame."""
        p.move(*point)
        p.xdotool("click", button)
        self.wait_color(color)

    def test_each_rgba_knob_dragged_to_both_ends(self):
        p = self.start("RGBA", "100, 100, 100, 100")
        channels = [100, 100, 100, 100]
        for i in range(4):
            with self.subTest(channel=i):
                # Past either end of the track, the last two steps of the
                # drag both lie beyond the end.
                for end, target_x in ((255, 520), (0, 250)):
                    self.drag(p, (390, row_y(i)), (target_x, row_y(i)))
                    channels[i] = end
                    self.wait_color(", ".join(map(str, channels)))
        with p.held("ctrl"):
            p.key("c")
            harness.wait_for(lambda: p.clipboard() == "0, 0, 0, 0", what="the copied values")

    def test_drags_far_outside_the_window_clamp(self):
        p = self.start("RGBA", "100, 100, 100, 100")
        wx, wy, _, _ = p.geometry()
        _, ox, oy = p.layout()

        def screen_point(sx, sy):
            """A screen point as content-block coordinates (the scale is 1)."""
            return sx - wx - ox, sy - wy - oy

        far_corner = screen_point(self.x.width - 2, self.x.height - 2)
        near_corner = screen_point(1, 1)
        self.drag(p, (390, row_y(1)), far_corner)
        self.wait_color("100, 255, 100, 100")
        # The top of the hue strip is 359.9999°, a red.
        self.drag(p, HUE_STRIP, near_corner)
        self.wait_color("255, 100, 100, 100")
        # In RGBA the area is the HSV square: saturation 1, value 0.
        self.drag(p, AREA, far_corner)
        self.wait_color("0, 0, 0, 100")
        self.drag(p, ALPHA_STRIP, far_corner)
        self.wait_color("0, 0, 0, 0")
        self.assertIsNone(p.proc.poll())

    def test_wheel_on_the_strips(self):
        p = self.start("RGBA", "0, 255, 0, 255")
        # One degree a notch: hue 121, then 119.
        self.wheel(p, HUE_STRIP, WHEEL_UP, "0, 255, 4, 255")
        self.wheel(p, HUE_STRIP, WHEEL_DOWN, "0, 255, 0, 255")
        self.wheel(p, HUE_STRIP, WHEEL_DOWN, "4, 255, 0, 255")
        self.wheel(p, ALPHA_STRIP, WHEEL_DOWN, "4, 255, 0, 254")
        p.stop()

        p = self.start("GRAY", "128, 128, 128, 255")
        self.wheel(p, HUE_STRIP, WHEEL_UP, "129, 129, 129, 255")

    def test_wheel_on_the_channel_rows(self):
        p = self.start("RGBA", "100, 100, 100, 100")
        self.wheel(p, (390, row_y(0)), WHEEL_UP, "101, 100, 100, 100")
        self.wheel(p, (390, row_y(3)), WHEEL_DOWN, "101, 100, 100, 99")
        p.stop()

        # HSLA: one degree on H, 1 % on L, one byte on A.
        p = self.start("HSLA", "0, 255, 0, 255")
        self.wheel(p, (390, row_y(0)), WHEEL_UP, "0, 255, 4, 255")
        self.wheel(p, (390, row_y(2)), WHEEL_UP, "5, 255, 9, 255")
        self.wheel(p, (390, row_y(3)), WHEEL_DOWN, "5, 255, 9, 254")


if __name__ == "__main__":
    unittest.main(verbosity=2)
