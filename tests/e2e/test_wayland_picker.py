"""Picking on a Wayland session (headless sway with the screenshot portal),
both as a native Wayland window and as an X11 window under XWayland (with
and without WAYLAND_DISPLAY in its environment): the
pick over the desktop's background, the arrow-key nudge over two windows of
known colors, Escape's restore; dragging the window by its header and
closing it."""

import os
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import wayland_harness as wh  # noqa: E402

COLOR_WINDOW = os.environ.get("ZED_COLOR_WINDOW", "")
RED = (0xCC, 0x33, 0x11)
GREEN = (0x22, 0xAA, 0x44)
# Two windows side by side: the pick's nudge crosses from one to the other.
LEFT_WINDOW = (300, 150, 200, 120)
RIGHT_WINDOW = (500, 150, 200, 120)
STATE = "RGBA\n10, 20, 30, 255\n0\n0\n"
BACKGROUND_PICKED = "58, 123, 213, 255"
HEADER_CLOSE = 500  # the close button's centre, design units from the left
PARK = (1200, 40)
# A point of the loupe's panel while the pointer is parked: the loupe flips
# to the pointer's left near the right edge.
PARKED_LOUPE = (PARK[0] - 288 + 4, PARK[1] + 24 + 150)


def loupe_swatch(x, y):
    """A point of the loupe's swatch (8..63, 264..279 of the loupe) for the
    pointer at (x, y), with room right of and below it."""
    return x + 24 + 30, y + 24 + 271


def hexcode(rgb):
    return "#%02X%02X%02X" % rgb


class ColorWindow:
    """One of the test's X11 windows, of one color, placed by sway."""

    def __init__(self, session, rect, rgb):
        x, y, w, h = rect
        env = session.env({"DISPLAY": session.xwayland_display()})
        self.proc = session.popen([COLOR_WINDOW, str(x), str(y), str(w), str(h),
                                   "%02X%02X%02X" % rgb], env=env, stdout=subprocess.PIPE,
                                  text=True)
        ready = threading.Event()
        self.id = None

        def read():
            for line in self.proc.stdout:
                if line.startswith("ready"):
                    self.id = line.split()[1]
                    ready.set()
        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(30):
            raise AssertionError("the color window did not appear")
        harness.wait_for(lambda: "rror" not in session.swaymsg(
            f"[id={self.id}] move position {x} {y}"), timeout=30, what="sway to place the window")
        harness.wait_for(lambda: session.pixel(x + w // 2, y + h // 2) == rgb, timeout=30,
                         what=f"the {hexcode(rgb)} window on the screen")


def session_with_xwayland():
    """A started session (the caller ends it) whose XWayland is up.
    XWayland takes a free X display number below 33; on a machine busy with
    other X servers it may find none for a while, and a new session tries
    again."""
    for attempt in range(3):
        session = wh.Session()
        session.__enter__()
        try:
            session.xwayland_display(timeout=15)
            return session
        except AssertionError:
            log = session.session_log()
            session.__exit__(None, None, None)
            if attempt == 2:
                raise AssertionError("XWayland did not start: " + log) from None


class PickerOnWayland:
    """The cases, once per window system (the subclasses' video driver)."""

    video_driver = None
    without_wayland_display = False

    def setUp(self):
        missing = wh.missing_tools()
        if missing:
            self.fail("missing: " + ", ".join(missing))
        self.session = session_with_xwayland()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.windows = [ColorWindow(self.session, LEFT_WINDOW, RED),
                        ColorWindow(self.session, RIGHT_WINDOW, GREEN)]

    def start(self):
        env = {"SDL_VIDEODRIVER": self.video_driver}
        if self.video_driver == "x11":
            env["DISPLAY"] = self.session.xwayland_display()
        if self.without_wayland_display:
            env["WAYLAND_DISPLAY"] = None
        return wh.program(self.session, env, state=STATE)

    def press_p_until_overlay(self):
        """Presses P with the pointer parked in the top right corner and
        waits for the loupe over the still image. The headless compositor
        draws the pointer into its screenshots (a real display's cursor
        plane is not captured), so the pointer is away from what the test
        picks when the image is taken."""
        s = self.session
        s.move(*PARK)
        before = s.pixel(*PARKED_LOUPE)
        s.keys("-k", "p")
        harness.wait_for(lambda: s.pixel(*PARKED_LOUPE) != before, timeout=30,
                         what="the loupe over the screenshot")

    def test_pick_background_copies_its_exact_color(self):
        s = self.session
        with self.start() as p:
            self.press_p_until_overlay()
            s.move(80, 880)
            s.click(1)
            harness.wait_for(lambda: s.clipboard() == hexcode(wh.BACKGROUND), timeout=30,
                             what="the background's hex code on the clipboard")
            harness.wait_for(lambda: p.state_line(1) == BACKGROUND_PICKED, timeout=30,
                             what="the picked color in state.txt")
            p.check_alive()

    def test_nudge_picks_the_pixel_beside(self):
        s = self.session
        edge_x = LEFT_WINDOW[0] + LEFT_WINDOW[2] - 1  # the red window's last column
        y = LEFT_WINDOW[1] + 60
        with self.start() as p:
            self.press_p_until_overlay()
            s.move(edge_x, y)
            swatch = loupe_swatch(edge_x, y)
            harness.wait_for(lambda: s.pixel(*swatch) == RED, timeout=30,
                             what="the loupe over the red window")
            # A keyboard's press and release, apart enough for a frame to
            # see the key down even on a busy machine; held that long the
            # key may nudge a few pixels, all of them green. Pressed again
            # only until the loupe shows the next window.
            def nudge():
                s.keys("-P", "Right", "-s", "150", "-p", "Right")
                return s.pixel(*swatch) == GREEN
            harness.wait_for(nudge, timeout=30, interval=0.2,
                             what="the nudge to reach the green window")
            s.click(1)
            harness.wait_for(lambda: s.clipboard() == hexcode(GREEN), timeout=30,
                             what="the nudged pixel's hex code on the clipboard")

    def test_escape_restores_the_color(self):
        s = self.session
        x, y = RIGHT_WINDOW[0] + 50, RIGHT_WINDOW[1] + 50
        with self.start() as p:
            new_swatch = p.to_screen(380, 40)
            swatch = loupe_swatch(x, y)
            beneath = s.pixel(*swatch)
            self.press_p_until_overlay()
            # The still image covers the program's own window during the
            # pick; the loupe's swatch shows the live preview.
            s.move(x, y)
            harness.wait_for(lambda: s.pixel(*swatch) == GREEN, timeout=30,
                             what="the loupe's live preview")
            s.keys("-k", "Escape")
            harness.wait_for(lambda: s.pixel(*new_swatch) == (10, 20, 30), timeout=30,
                             what="the previous color back in the New swatch")
            self.assertEqual(p.state_line(1), "10, 20, 30, 255")
            # The overlay is gone, with its loupe.
            harness.wait_for(lambda: s.pixel(*swatch) == beneath, timeout=30,
                             what="the loupe to go")
            p.check_alive()

    def test_header_drags_the_window_and_close_ends_it(self):
        s = self.session
        with self.start() as p:
            x0, y0, _, _ = p.rect()
            px, py = p.to_screen(100, 16, content=False)
            s.move(px, py)
            s.down(1)
            # The compositor's move begins once the program has handled the
            # press; pointer motion before that is lost, as for any client.
            def moved():
                nonlocal px, py
                px, py = px + 3, py + 2
                s.move(px, py)
                return p.rect()[:2] != (x0, y0)
            harness.wait_for(moved, timeout=30, what="the window to start moving")
            # From then on the window follows the pointer exactly.
            x1, y1, _, _ = p.rect()
            s.move(px + 100, py + 50)
            harness.wait_for(lambda: p.rect()[:2] == (x1 + 100, y1 + 50), timeout=30,
                             what=f"the window to follow the pointer from {(x1, y1)}")
            s.up(1)
            # Released, the window stays where it was put.
            s.move(px + 300, py + 200)
            self.assertEqual(p.rect()[:2], (x1 + 100, y1 + 50))
            s.move(*p.to_screen(HEADER_CLOSE, 16, content=False))
            s.click(1)
            self.assertEqual(p.proc.wait(timeout=30), 0)


class NativeWayland(PickerOnWayland, unittest.TestCase):
    video_driver = "wayland"


class XWayland(PickerOnWayland, unittest.TestCase):
    video_driver = "x11"


class XWaylandWithoutWaylandDisplay(PickerOnWayland, unittest.TestCase):
    """An X11 program on the Wayland session that was not told about it:
    the X server's XWAYLAND extension gives the session away."""
    video_driver = "x11"
    without_wayland_display = True


if __name__ == "__main__":
    unittest.main(verbosity=2)
