"""The "New" swatch's tooltip tells the WCAG contrast of the new color
against the current one. The tooltip's pixels are compared with the same
text drawn by text_image, a helper that draws a line as the tooltip does."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TEXT_IMAGE = os.environ.get("ZED_TEXT_IMAGE", "")
TOOLTIP = (60, 60, 56, 255)
NEW_SWATCH = (356, 32)
# The tooltip opens 6 below the swatch (14 + 36): its box starts at y 56.
BOX_TOP = 56


class SwatchContrast(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)

    def text_image(self, x, text, width):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "text.png")
            subprocess.run([TEXT_IMAGE, text, str(width), path], env=x.env(), check=True,
                           timeout=60, capture_output=True)
            return harness.read_png(path)

    def tooltip_box(self, p):
        """(left, top, width, rows) of the shown tooltip, from the first and
        last pixel of its fill on its middle row (inside the one-pixel border)."""
        _, top = p.to_window(0, BOX_TOP)
        _, _, rows = p.screenshot()
        row = top + 11
        xs = [x for x in range(len(rows[row]) // 4)
              if harness.near(harness.pixel(rows, x, row), TOOLTIP, 0)]
        if len(xs) < 60:
            return None
        return xs[0] - 1, top, xs[-1] - xs[0] + 3, rows

    def assert_tooltip_reads(self, p, x, text, wrong):
        box = harness.wait_for(lambda: self.tooltip_box(p), what="the tooltip")
        left, top, width, rows = box
        width_png, _, expected = self.text_image(x, text, width)
        self.assertEqual(width_png, width)

        def differences(image):
            # Inside the border and clear of the rounded corners.
            count = 0
            for y in range(2, 20):
                for dx in range(6, width - 6):
                    shown = harness.pixel(rows, left + dx, top + y)
                    if not harness.near(shown, harness.pixel(image, dx, y), 2):
                        count += 1
            return count
        self.assertEqual(differences(expected), 0, f"the tooltip does not read {text!r}")
        # The comparison tells texts apart that differ in one digit.
        self.assertGreater(differences(self.text_image(x, wrong, width)[2]), 0)

    def test_contrast_of_the_new_color_against_the_current_one(self):
        cases = [
            ("255, 255, 255, 255", "#000000", "Contrast 21.00 : 1 (AAA)",
             "Contrast 21.00 : 1 (AA)"),
            ("255, 255, 255, 255", "#777777", "Contrast 4.48 : 1 (AA large)",
             "Contrast 4.49 : 1 (AA large)"),
            # White at half alpha shows as #808080 over black.
            ("0, 0, 0, 255", "#FFFFFF80", "Contrast 5.32 : 1 (AA)", "Contrast 5.33 : 1 (AA)"),
        ]
        with harness.XServer() as x:
            for current, new, text, wrong in cases:
                with self.subTest(new=new):
                    self.dir.write("state.txt", f"RGBA\n{current}\n0\n0\n")
                    with harness.Program(x, self.dir) as p:
                        # Ctrl+V sets the color without copying: "Current"
                        # keeps the color the window started with.
                        p.set_clipboard(new)
                        p.move(200, 200)
                        with p.held("ctrl"):
                            p.key("v")
                            harness.wait_for(
                                lambda: self.dir.line("state.txt", 1) != current,
                                what="the pasted color")
                        p.move(*NEW_SWATCH)
                        self.assert_tooltip_reads(p, x, text, wrong)


if __name__ == "__main__":
    unittest.main(verbosity=2)
