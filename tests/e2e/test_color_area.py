"""Dragging in the color area moves the color within the format's slice:
the HSV square, the CMYK plane, the Munsell ring, and the LAB chart, whose
picks outside the spectral locus are pulled back inside it."""

import colorsys
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

AREA = 14           # the area's offset in the content block
AREA_SIZE = 232
CENTRE = AREA + AREA_SIZE / 2
# The chart's plot rectangle within the content block and its chromaticity span.
PLOT_X, PLOT_Y = AREA + 26 + 17.299318, AREA + 8 + 10.815001
PLOT_W, PLOT_H = 171.07364, 194.06137
X_MIN, X_SPAN, Y_MIN, Y_SPAN = 0.0039, 0.7308, 0.0048, 0.829
WHITE = (0.3127, 0.329)


def state_color(program_dir):
    try:
        lines = program_dir.read("state.txt").splitlines()
    except OSError:
        return None
    try:
        return tuple(int(v) for v in lines[1].split(","))
    except (IndexError, ValueError):
        return None


def wait_state_color(program_dir, predicate, what):
    last = []

    def check():
        color = state_color(program_dir)
        last[:] = [color]
        return color is not None and predicate(color)
    try:
        harness.wait_for(check, timeout=20, what=what)
    except AssertionError as e:
        raise AssertionError(f"{e}; state.txt color {last}") from None
    return last[0]


def close(color, expected, tolerance=1):
    return all(abs(a - b) <= tolerance for a, b in zip(color, expected))


def spectral_locus():
    path = os.path.join(harness.SOURCE_DIR, "src", "color", "spectral_locus.h")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return [(float(x), float(y)) for x, y in
            re.findall(r"\{\d+\.0, ([0-9.]+), ([0-9.]+)\}", text)]


def locus_contains(locus, x, y):
    inside = False
    j = len(locus) - 1
    for i, (xi, yi) in enumerate(locus):
        xj, yj = locus[j]
        if (yi > y) != (yj > y) and x < (y - yi) * (xj - xi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def srgb_to_xy(color):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in color[:3])
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b
    s = x + y + z
    return x / s, y / s


class ColorAreaDrag(unittest.TestCase):
    def setUp(self):
        self.program_dir = harness.ProgramDir()

    def tearDown(self):
        self.program_dir.cleanup()

    def program(self, x, fmt, color):
        self.program_dir.write("state.txt", f"{fmt}\n{color}\n0\n0\n")
        return harness.Program(x, self.program_dir)

    def test_hsv_square_sets_saturation_and_value(self):
        with harness.XServer() as x, self.program(x, "RGBA", "36, 156, 242, 255") as p:
            # Past the top-right corner: full saturation and value, hue held.
            p.drag(CENTRE, CENTRE, AREA + AREA_SIZE + 30, AREA - 20)
            h, _, _ = colorsys.rgb_to_hsv(36 / 255, 156 / 255, 242 / 255)
            pure = tuple(round(c * 255) for c in colorsys.hsv_to_rgb(h, 1, 1))
            wait_state_color(self.program_dir, lambda c: close(c, pure + (255,)),
                             f"the pure hue {pure}")
            # Past the bottom-left corner: black.
            p.drag(CENTRE, CENTRE, AREA - 40, AREA + AREA_SIZE + 40)
            wait_state_color(self.program_dir, lambda c: c == (0, 0, 0, 255), "black")
            # Back up the left edge: white, and the hue survived the grays.
            p.drag(AREA + 1, AREA + AREA_SIZE - 1, AREA - 5, AREA - 5)
            wait_state_color(self.program_dir, lambda c: c == (255, 255, 255, 255), "white")
            p.drag(AREA + 2, AREA + 2, AREA + AREA_SIZE + 5, AREA - 5)
            wait_state_color(self.program_dir, lambda c: close(c, pure + (255,)),
                             f"the pure hue {pure} again")

    def test_cmyk_plane_moves_cyan_and_magenta_and_holds_yellow_and_key(self):
        # C 0, M 0.5, Y 0.75, K 1 - 200/255.
        with harness.XServer() as x, self.program(x, "CMYK", "200, 100, 50, 255") as p:
            # Top-left: C 0, M 1.
            p.drag(CENTRE, CENTRE, AREA - 10, AREA - 10)
            wait_state_color(self.program_dir, lambda c: close(c, (200, 0, 50, 255)),
                             "C 0, M 1 with Y and K held")
            # Bottom-right: C 1, M 0.
            p.drag(CENTRE, CENTRE, AREA + AREA_SIZE + 10, AREA + AREA_SIZE + 10)
            wait_state_color(self.program_dir, lambda c: close(c, (0, 200, 50, 255)),
                             "C 1, M 0 with Y and K held")

    def test_munsell_ring_sets_the_hue_from_the_angle(self):
        with harness.XServer() as x, self.program(x, "MUNSELL", "36, 156, 242, 255") as p:
            # Dragged to straight above the centre, outside the ring: hue 0, red.
            p.drag(CENTRE + 90, CENTRE, CENTRE, AREA + 2)
            red = wait_state_color(
                self.program_dir,
                lambda c: c[0] > c[1] + 60 and abs(c[1] - c[2]) <= 3, "a red of hue 0")
            # Straight below the centre: the opposite hue, cyan, with the same
            # value (largest channel) and chroma.
            p.drag(CENTRE, AREA + 2, CENTRE, AREA + AREA_SIZE - 2)
            wait_state_color(
                self.program_dir,
                lambda c: c[1] == c[2] and c[0] < c[1] and abs(c[1] - red[0]) <= 1
                and abs(c[0] - red[1]) <= 1, "the cyan across the ring")

    def test_lab_chart_pick_outside_the_locus_stays_inside(self):
        locus = spectral_locus()
        with harness.XServer() as x, self.program(x, "LAB", "36, 156, 242, 255") as p:
            white_x = PLOT_X + (WHITE[0] - X_MIN) / X_SPAN * PLOT_W
            white_y = PLOT_Y + (1 - (WHITE[1] - Y_MIN) / Y_SPAN) * PLOT_H
            # From the white point out past the plot's right edge, below the
            # red end of the locus: far outside it.
            end_y = 175
            p.drag(white_x, white_y, PLOT_X + PLOT_W + 12, end_y)
            picked = (X_MIN + X_SPAN, Y_MIN + Y_SPAN * (1 - (end_y - PLOT_Y) / PLOT_H))
            self.assertFalse(locus_contains(locus, *picked))
            # The color changes to one of the chart's edge colors: a bright red
            # towards purple, the direction of the pick from white.
            color = wait_state_color(
                self.program_dir, lambda c: c[0] == 255 and c[1] < 40 and c[2] > 20,
                "a red-purple at the locus edge")
            cx, cy = srgb_to_xy(color)
            self.assertTrue(locus_contains(locus, cx, cy), (cx, cy))
            # It lies on the pick's side of white: right of and below it.
            self.assertGreater(cx, WHITE[0])
            self.assertLess(cy, WHITE[1])


class ColorAreaHslPlane(unittest.TestCase):
    FIELD = (100, 268)          # inside the value field, clear of its button
    FIELD_FILL = (255, 268)     # the field's fill, right of its text
    FIELD_EDIT = (38, 38, 35, 255)
    FORMAT_BUTTON = (458, 71)
    MENU_PROBE = (330, 150)     # inside the format menu's panel, clear of its cells
    MENU_PANEL = (38, 38, 35, 255)
    HSL_CELL = (332 + 56.666668 * 2 + 28, 92 + 10)

    def setUp(self):
        self.program_dir = harness.ProgramDir()

    def tearDown(self):
        self.program_dir.cleanup()

    def test_hsl_square_shows_a_hue_chosen_in_another_format(self):
        self.program_dir.write("state.txt", "RGBA\n255, 0, 0, 255\n0\n0\n")
        with harness.XServer() as x, harness.Program(x, self.program_dir) as p:
            # Green typed in RGBA, where the HSL plane is not on screen.
            p.click(*self.FIELD)
            p.wait_pixel(*self.FIELD_FILL, self.FIELD_EDIT)
            p.type_text("#00ff00")
            p.key("Return")
            wait_state_color(self.program_dir, lambda c: c == (0, 255, 0, 255), "green")
            p.click(*self.FORMAT_BUTTON)
            p.wait_pixel(*self.MENU_PROBE, self.MENU_PANEL)
            p.click(*self.HSL_CELL)
            harness.wait_for(lambda: self.program_dir.read("state.txt").startswith("HSL\n"),
                             what="the HSL format")
            # Full saturation at lightness 0.25, clear of the marker at
            # lightness 0.5: a dark green, not the red the plane held at start.
            p.wait_pixel(AREA + AREA_SIZE - 4, AREA + 0.75 * AREA_SIZE, (1, 126, 1, 255), tolerance=10)


class ColorAreaDimming(unittest.TestCase):
    def test_dim_toggle_redraws_the_plane_with_and_without_dimming(self):
        program_dir = harness.ProgramDir()
        self.addCleanup(program_dir.cleanup)
        program_dir.write("state.txt", "OKLCH\n36, 156, 242, 255\n0\n0\n")
        # Full chroma at the held lightness lies far outside sRGB; a
        # dimmed pixel has every channel squeezed into 16..72.
        point = (AREA + AREA_SIZE - 4, CENTRE - 10)
        dim_button = (520 - 200 + 20, 16)

        def dimmed(c):
            return all(14 <= v <= 74 for v in c[:3])
        with harness.XServer() as x, harness.Program(x, program_dir) as p:
            plain = harness.wait_for(
                lambda: (lambda c: c if c[0] > 100 or c[1] > 100 or c[2] > 100 else None)(
                    p.pixel_at(*point)), what="the plain plane")
            p.click(*dim_button, content=False)
            harness.wait_for(lambda: dimmed(p.pixel_at(*point)), what="the dimmed plane")
            p.click(*dim_button, content=False)
            harness.wait_for(lambda: harness.near(p.pixel_at(*point), plain, 2),
                             what=f"the plain plane {plain} again")


if __name__ == "__main__":
    unittest.main(verbosity=2)
