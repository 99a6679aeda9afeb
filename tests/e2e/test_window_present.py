"""The software renderer draws straight into the window surface where SDL's
surface holds 32-bit pixels (a 24-bit X display), and converts a framebuffer
of its own into the surface's format otherwise (a 16-bit display). Both
windows show the same frames: every pixel of the 16-bit window is the 24-bit
window's pixel cut to 5-6-5 bits, at start, after a click drawn only where it
changed, and after a resize."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

AREA_POINT = (70, 140)  # inside the color area
BACKGROUND = (30, 30, 28, 255)


def cut_to_565(rgba):
    """A 24-bit pixel as a 5-6-5 display shows it, widened as read_xwd does."""
    r, g, b = rgba[0] >> 3, rgba[1] >> 2, rgba[2] >> 3
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


class WindowPresent(unittest.TestCase):
    def settled(self, p):
        """The window's picture once two dumps in a row agree."""
        last = []

        def same_twice():
            shot = p.screenshot()
            if last and last[0] == shot:
                return shot
            last[:] = [shot]
            return None
        return harness.wait_for(same_twice, timeout=20, what="the window's picture to settle")

    @staticmethod
    def corner_drawn(shot):
        w, h, rows = shot
        return harness.near(harness.pixel(rows, w - 3, h - 3), BACKGROUND, 8)

    def pictures(self, depth):
        program_dir = harness.ProgramDir()
        try:
            program_dir.write("state.txt", "HSL\n40, 120, 200, 255\n0\n0\n")
            with harness.XServer(depth=depth) as x, \
                    harness.Program(x, program_dir, {"ZED_RENDERER": "software"}) as p:
                shots = [self.settled(p)]
                p.click(*AREA_POINT)
                # Away from the window: no hover or tooltip in the pictures.
                p.xdotool("mousemove", x.width - 1, x.height - 1)
                harness.wait_for(lambda: self.settled(p) != shots[0], what="the click's frame")
                shots.append(self.settled(p))
                p.resize(700, 420)
                # The frame of the new size reaches the window's far corner.
                harness.wait_for(lambda: self.corner_drawn(p.screenshot()),
                                 what="the frame of the new size")
                shots.append(self.settled(p))
                return shots
        finally:
            program_dir.cleanup()

    def test_a_16_bit_display_shows_the_frames_of_a_24_bit_one(self):
        full, narrow = self.pictures(24), self.pictures(16)
        for step, ((w24, h24, rows24), (w16, h16, rows16)) in enumerate(zip(full, narrow)):
            self.assertEqual((w16, h16), (w24, h24), f"picture {step}")
            for y in range(h24):
                if rows16[y] == rows24[y]:
                    continue
                for x in range(w24):
                    expected = cut_to_565(harness.pixel(rows24, x, y))
                    got = harness.pixel(rows16, x, y)[:3]
                    self.assertEqual(got, expected, f"picture {step}, pixel {x},{y}")


if __name__ == "__main__":
    unittest.main()
