"""The cross-built Windows executable's screen picker under Wine on Xvfb: P
starts a pick, the "New" swatch follows the pixel under the pointer, the
loupe appears beside the pointer, an arrow key nudges the pointer, Escape
restores the color, and a left click over a known color puts its hex code on
the clipboard.

Wine's low-level mouse hook only sees clicks that reach a Wine window, so
the program runs inside a Wine virtual desktop whose background is the known
color: the click lands on the desktop, the hook takes it, and the capture
reads the desktop's pixels."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from wine_program import DESKTOP_SIZE, WINDOWS_EXE, wine_session  # noqa: E402

BACKGROUND = (0x12, 0xAB, 0x34)
BACKGROUND_HEX = "#12AB34"
LOUPE_SIZE = (264, 318)
LOUPE_GAP = 24
# A point of the desktop far from the main window, which Wine centres.
PICK_POINT = (100, 100)
# A pixel of the "New" swatch, which shows the current color, in the window
# at its start size of 520 x 330.
NEW_SWATCH = (380, 72)
# Without a state file the program starts with HSV 205, 0.85, 0.95.
DEFAULT_COLOR = (36, 156, 242)


@unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
class WindowsPick(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isfile(WINDOWS_EXE), WINDOWS_EXE)
        self.wine = self.enterContext(wine_session("wineprefix-e2e", background=BACKGROUND))
        harness.wait_for(lambda: self.wine.desktop_pixel(*PICK_POINT) == BACKGROUND, timeout=60,
                         what="the desktop's background color")
        self.assertEqual(self.wine.windows_of_size(LOUPE_SIZE), [], "a loupe before the pick")

    def start_pick_at(self, point):
        self.wine.move(*point)
        self.wine.key("p")

    def wait_loupe_at(self, corner, what):
        """Waits until the only loupe-sized window on the screen has its
        top-left corner at `corner` (None: until there is none)."""
        expected = [] if corner is None else [corner]
        seen = []

        def check():
            seen[:] = self.wine.windows_of_size(LOUPE_SIZE)
            return seen == expected
        try:
            harness.wait_for(check, timeout=60, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; loupe-sized windows at {seen}") from None

    def wait_swatch(self, expected, what):
        seen = []

        def check():
            seen[:] = [self.wine.window_pixel(*NEW_SWATCH)]
            return seen[0] is not None and harness.near(seen[0], expected)
        try:
            harness.wait_for(check, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None

    def test_escape_restores_the_color_after_the_live_preview(self):
        self.wait_swatch(DEFAULT_COLOR, "the default color")

        self.start_pick_at(PICK_POINT)
        # The loupe sits 24 pixels right of and below the pointer.
        self.wait_loupe_at((PICK_POINT[0] + LOUPE_GAP, PICK_POINT[1] + LOUPE_GAP),
                           "the loupe beside the pointer")
        self.wait_swatch(BACKGROUND, "the live preview of the pixel under the pointer")

        self.wine.key("Escape")
        self.wait_loupe_at(None, "the loupe to hide")
        self.wait_swatch(DEFAULT_COLOR, "the color from before the pick")

    def test_click_copies_the_hex_of_the_pixel_under_the_pointer(self):
        # Near the desktop's bottom-right corner the loupe flips to the left
        # of and above the pointer, staying on the desktop's one monitor.
        corner = (DESKTOP_SIZE[0] - 30, DESKTOP_SIZE[1] - 30)
        self.start_pick_at(corner)
        self.wait_loupe_at((corner[0] - LOUPE_GAP - LOUPE_SIZE[0],
                            corner[1] - LOUPE_GAP - LOUPE_SIZE[1]), "the flipped loupe")

        # Holding Right moves the pointer to the right only.
        self.wine.xdotool("keydown", "--window", self.wine.window, "Right")
        try:
            harness.wait_for(lambda: self.wine.pointer()[0] > corner[0], what="the nudge")
        finally:
            self.wine.xdotool("keyup", "--window", self.wine.window, "Right")
        self.assertEqual(self.wine.pointer()[1], corner[1])

        self.wine.xdotool("click", "1")
        seen = []

        def copied():
            seen[:] = [self.wine.clipboard()]
            return seen[0] == BACKGROUND_HEX
        try:
            harness.wait_for(copied, what="the picked hex on the clipboard")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None
        self.wait_loupe_at(None, "the loupe to hide")
        self.wait_swatch(BACKGROUND, "the picked color")


if __name__ == "__main__":
    unittest.main(verbosity=2)
