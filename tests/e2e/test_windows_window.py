"""The cross-built Windows executable's frameless main window under Wine on
Xvfb: the header drags the window, the edges resize it, the header buttons
maximize and restore it and close the program with status 0; under a window
manager the window has no frame and the buttons keep it on top and minimize
it.

Inside a Wine virtual desktop Wine moves and sizes the windows itself, so
the window's own hit testing decides what a drag does without a window
manager."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from wine_program import DESKTOP_SIZE, WINDOWS_EXE, wine_session  # noqa: E402

START_SIZE = (520, 330)
HEADER_HEIGHT = 32
# Centres of header buttons, in design units from the window's right edge:
# five buttons 40 wide fill the header's right-hand 200 units.
DIM_FROM_RIGHT = 180
ON_TOP_FROM_RIGHT = 140
MINIMIZE_FROM_RIGHT = 100
MAXIMIZE_FROM_RIGHT = 60
CLOSE_FROM_RIGHT = 20


def header_point(geometry, from_right):
    """The screen point at the header's middle height, `from_right` design
    units left of the window's right edge; the layout scales as a whole."""
    x, y, w, h = geometry
    scale = min(w / 520, h / 330)
    return (int(x + w - from_right * scale), int(y + HEADER_HEIGHT / 2 * scale))


def wait_size(wine, size):
    seen = []

    def sized():
        seen[:] = [wine.geometry()]
        return seen[0] is not None and seen[0][2:] == size
    try:
        harness.wait_for(sized, what=f"the window at {size}")
    except AssertionError as e:
        raise AssertionError(f"{e}; last seen {seen}") from None


@unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
class WindowsWindow(unittest.TestCase):
    def session(self, **program_args):
        self.assertTrue(os.path.isfile(WINDOWS_EXE), WINDOWS_EXE)
        wine = self.enterContext(wine_session("wineprefix-e2e", **program_args))
        wait_size(wine, START_SIZE)
        return wine

    def test_first_frame_sizes_the_window_for_the_display_resolution(self):
        # The factor DPI / 96 is never below 1.
        for dpi, size in [(144, (780, 495)), (72, START_SIZE)]:
            with self.subTest(dpi=dpi), wine_session("wineprefix-e2e", dpi=dpi) as wine:
                wait_size(wine, size)

    def test_header_drags_and_edges_resize(self):
        wine = self.session()
        x, y, w, h = wine.geometry()
        # (what, press point, pointer movement, expected change of x, y, w, h)
        cases = [
            ("header left of the buttons", lambda x, y, w, h: (x + 100, y + HEADER_HEIGHT // 2),
             (60, 40), (60, 40, 0, 0)),
            ("right edge", lambda x, y, w, h: (x + w - 3, y + h // 2), (50, 0), (0, 0, 50, 0)),
            ("bottom edge", lambda x, y, w, h: (x + w // 2, y + h - 3), (0, 30), (0, 0, 0, 30)),
            ("top-left corner", lambda x, y, w, h: (x + 2, y + 2), (-20, -10), (-20, -10, 20, 10)),
        ]
        for what, press, movement, change in cases:
            with self.subTest(what):
                before = wine.geometry()
                start = press(*before)
                wine.drag(start, (start[0] + movement[0], start[1] + movement[1]))
                wine.wait_geometry(tuple(b + c for b, c in zip(before, change)),
                                   f"the window after a drag of the {what}")

        # The header's control strip is client area: a drag from a button
        # there (the dim toggle) moves nothing, so that after it a drag of the
        # header moves the window by that drag alone.
        before = wine.geometry()
        start = header_point(before, DIM_FROM_RIGHT)
        wine.drag(start, (start[0] + 40, start[1] + 40))
        start = (before[0] + 100, before[1] + 10)
        wine.drag(start, (start[0] - 30, start[1] + 20))
        wine.wait_geometry((before[0] - 30, before[1] + 20) + before[2:],
                           "the window after drags of the control strip and the header")

    def test_maximize_and_restore(self):
        wine = self.session()
        before = wine.geometry()
        wine.move(*header_point(before, MAXIMIZE_FROM_RIGHT))
        wine.xdotool("click", "1")
        seen = []

        def covers_desktop():
            seen[:] = [wine.geometry()]
            x, y, w, h = seen[0]
            return x <= 0 and y <= 0 and x + w >= DESKTOP_SIZE[0] and y + h >= DESKTOP_SIZE[1] - 40
        try:
            harness.wait_for(covers_desktop, what="the maximized window")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None

        wine.move(*header_point(wine.geometry(), MAXIMIZE_FROM_RIGHT))
        wine.xdotool("click", "1")
        wine.wait_geometry(before, "the restored window")

    def test_frameless_on_top_and_minimize_under_a_window_manager(self):
        wine = self.session(virtual_desktop=False, with_window_manager=True,
                            state_file="RGBA\n40, 90, 160, 255\n1\n0\n")

        def state():
            return wine.xprop("-id", wine.window, "_NET_WM_STATE", "WM_STATE")

        def frame():
            return wine.xprop("-id", wine.window, "_NET_FRAME_EXTENTS")
        harness.wait_for(lambda: "= 0, 0, 0, 0" in frame(), what="the window without a frame")
        harness.wait_for(lambda: "_NET_WM_STATE_ABOVE" in state(), what="on top from the state")

        wine.move(*header_point(wine.geometry(), ON_TOP_FROM_RIGHT))
        wine.xdotool("click", "1")
        harness.wait_for(lambda: "_NET_WM_STATE_ABOVE" not in state(), what="not on top")
        harness.wait_for(lambda: wine.state_line(2) == "0", what="the state file to save it")

        wine.move(*header_point(wine.geometry(), MINIMIZE_FROM_RIGHT))
        wine.xdotool("click", "1")
        harness.wait_for(lambda: "Iconic" in state(), what="the window to minimize")

    def test_close_button_ends_the_program_with_status_0(self):
        # Without a virtual desktop Wine's exit status is the program's.
        wine = self.session(virtual_desktop=False)
        wine.move(*header_point(wine.geometry(), CLOSE_FROM_RIGHT))
        wine.xdotool("click", "1")
        harness.wait_for(lambda: wine.proc.poll() is not None, what="the program to end")
        self.assertEqual(wine.proc.returncode, 0, wine.output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
