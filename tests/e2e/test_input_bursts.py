"""Input as touchpads, remote desktops and automation tools deliver it: a
press and its release, or a whole key chord, arriving between two frames.
Each must act exactly as a slower one does."""

import colorsys
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

FIELD = (100, 268)        # inside the value field, clear of its button
FIELD_EDIT = (38, 38, 35, 255)
FILL = (255, 268)         # the field's fill, right of the text it holds here
SELECTION = (22, 268)     # inside the select-all highlight, left of the text
AREA, AREA_SIZE = 14, 232
STRIP_TOP, STRIP_TRAVEL, KNOB_INSET = 14, 226.5, 2.75
TRACK_X, TRACK_TRAVEL = 334, 106.5


def to_byte(v):
    v = min(max(v, 0.0), 1.0) * 255
    return int(v + 0.5)


def hsv_bytes(h, s, v, alpha=255):
    r, g, b = colorsys.hsv_to_rgb(h / 360.0, s, v)
    return (to_byte(r), to_byte(g), to_byte(b), alpha)


def clamp01(v):
    return min(max(v, 0.0), 1.0)


class QuickInput(harness.ProgramCase):
    def tap(self, p, x, y):
        """A zero-length click: press and release in one burst."""
        p.move(x, y)
        p.xdotool("mousedown", 1, "mouseup", 1)

    def wait_near_color(self, expected, tolerance=1):
        last = []

        def seen():
            line = self.dir.line("state.txt", 1)
            try:
                color = tuple(int(v) for v in line.split(","))
            except (AttributeError, ValueError):
                return False
            last[:] = [color]
            return all(abs(a - b) <= tolerance for a, b in zip(color, expected))
        try:
            harness.wait_for(seen, what=f"state.txt to hold about {expected}")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {last}") from None

    def test_zero_length_clicks_set_the_value_at_the_point(self):
        # Pure red: hue 0, saturation and value 1.
        p = self.start("RGBA", "255, 0, 0, 255")
        # Each tap's expected color builds on the one before, so a drag that
        # stayed stuck to the pointer afterwards would show in the next one.
        y = 60
        hue = min(360 * (1 - clamp01((y - STRIP_TOP - KNOB_INSET) / STRIP_TRAVEL)), 359.9999)
        self.tap(p, 266, y)
        self.wait_near_color(hsv_bytes(hue, 1, 1))

        x, y = 72, 130
        s = clamp01((x - AREA) / AREA_SIZE)
        v = 1 - clamp01((y - AREA) / AREA_SIZE)
        self.tap(p, x, y)
        area_color = hsv_bytes(hue, s, v)
        self.wait_near_color(area_color)

        # The G row (the second) at a third of its track.
        x = 369
        g = to_byte(clamp01((x - TRACK_X - KNOB_INSET) / TRACK_TRAVEL))
        self.tap(p, x, 119 + 25)
        self.wait_near_color((area_color[0], g, area_color[2], 255))

        # The alpha strip near its bottom.
        y = 220
        alpha = to_byte(1 - clamp01((y - STRIP_TOP - KNOB_INSET) / STRIP_TRAVEL))
        self.tap(p, 293, y)
        self.wait_near_color((area_color[0], g, area_color[2], alpha))

    def test_chords_in_one_burst_paste_and_copy_every_time(self):
        p = self.start("RGBA", "0, 0, 0, 255")
        for i in range(20):
            rgb = (12 * i + 3, 255 - 11 * i, 7 * i)
            with self.subTest(round=i):
                p.set_clipboard("#%02X%02X%02X" % rgb)
                p.key("ctrl+v")
                values = "%d, %d, %d, 255" % rgb
                self.wait_color(values)
                p.key("ctrl+c")
                harness.wait_for(lambda: p.clipboard() == values,
                                 what=f"the clipboard to hold {values!r}")

    def test_select_all_chord_in_one_burst(self):
        p = self.start("RGBA", "10, 20, 30, 255")

        def wait_selected(selected):
            def seen():
                _, _, rows = p.screenshot()
                fill = harness.pixel(rows, *p.to_window(*FILL))
                highlight = harness.pixel(rows, *p.to_window(*SELECTION))
                return harness.near(fill, FIELD_EDIT) and (highlight[0] > 60) == selected
            harness.wait_for(seen, what=f"the entry open, selected {selected}")

        # The first click opens the entry with its text selected; the second
        # puts the caret at the end.
        p.click(*FIELD)
        wait_selected(True)
        p.click(*FIELD)
        wait_selected(False)
        p.key("ctrl+a")
        wait_selected(True)
        p.type_text("#ff8000")
        p.key("Return")
        self.wait_color("255, 128, 0, 255")


if __name__ == "__main__":
    unittest.main(verbosity=2)
