"""The native Wayland window on a headless sway session without a portal:
its copies reach the clipboard, and a pick that cannot reach the
screenshot service (no portal on the session bus, or no session bus at
all) ends as a cancelled pick with the value field's error outline, the
color kept and the program running."""

import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import save_sign  # noqa: E402
import wayland_harness as wh  # noqa: E402

STATE = "RGBA\n10, 20, 30, 255\n0\n0\n"
OUTLINE = (150, 256)  # a point of the value field's top outline
ERROR = (255, 105, 97)


HEX_BUTTON = (410, 268)  # "Copy hex"
FAKE_PORTAL = os.environ.get("ZED_FAKE_PORTAL", "")
NEW_SWATCH = (380, 40)
PIN = (380, 16)  # the on-top button, design units from the window's top left
TOOLTIP = (60, 60, 56)
TOOLTIP_ROW = 41  # window pixels: a row of the box under the header, above its text


class FakePortal:
    """fake_portal on the session's bus; collects the calls it gets."""

    def __init__(self, session, *args):
        self.calls = []
        self.proc = session.popen([FAKE_PORTAL, *args], stdout=subprocess.PIPE, text=True)
        ready = threading.Event()

        def read():
            for line in self.proc.stdout:
                if line.strip() == "ready":
                    ready.set()
                else:
                    self.calls.append(line.strip())
        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(30):
            raise AssertionError("the fake portal did not start: " + session.session_log())

    def stop(self):
        harness.stop_process(self.proc)


class WaylandWindow(unittest.TestCase):
    def setUp(self):
        missing = wh.missing_tools()
        if missing:
            self.fail("missing: " + ", ".join(missing))

    def test_copies_reach_the_clipboard(self):
        with wh.Session(portal="none") as s, wh.program(s, {"SDL_VIDEODRIVER": "wayland"},
                                                        state=STATE) as p:
            s.move(*p.to_screen(*HEX_BUTTON))
            s.click(1)
            harness.wait_for(lambda: s.clipboard() == "#0A141E", timeout=30,
                             what="the hex code on the clipboard")
            s.move(*p.to_screen(200, 100))
            # The chord in one burst, as a tool (or a fast hand) sends it.
            s.keys("-P", "Control_L", "-k", "c", "-p", "Control_L")
            harness.wait_for(lambda: s.clipboard() == "10, 20, 30, 255", timeout=30,
                             what="the values on the clipboard")

    def test_pin_says_keeping_on_top_is_not_available(self):
        with wh.Session(portal="none") as s, wh.program(s, {"SDL_VIDEODRIVER": "wayland"}) as p:
            x, y, w, _ = p.rect()
            s.move(*p.to_screen(*PIN, content=False))
            harness.wait_for(lambda: s.pixel(x + PIN[0], y + TOOLTIP_ROW) == TOOLTIP, timeout=30,
                             what="the pin's tooltip")
            # The box's middle row, between its rounded ends, crosses the text.
            _, _, rows = s.screenshot(x, y + TOOLTIP_ROW + 4, w, 1)
            run = [i for i in range(w) if harness.pixel(rows, i, 0)[:3] == TOOLTIP]
            # Its one-pixel outline lies outside the run.
            width = run[-1] - run[0] + 1 + 2
            expected = save_sign.expected_width("Keep window on top (not available on this desktop)")
            self.assertLessEqual(abs(width - expected), 3, f"tooltip box {width} px wide")

    def test_window_is_drawn_at_the_output_scale(self):
        """At output scale 2 the window keeps its logical size and draws
        every physical pixel: the header's one-pixel bottom line is one
        screen pixel thin at row 64, not a stretched line of two."""
        with wh.Session(portal="none", scale=2) as s, wh.program(
                s, {"SDL_VIDEODRIVER": "wayland"}) as p:
            x, y, w, h = p.rect()
            self.assertEqual((w, h), (520, 330))
            # grim takes a region of the layout and gives its physical
            # pixels: two per point, here the window's rows 60 to 67.
            _, _, rows = s.screenshot(x + 400, y + 30, 1, 4)
            column = [harness.pixel(rows, 0, i)[:3] for i in range(8)]
            self.assertEqual(column[3], wh.PROGRAM_BACKGROUND)
            self.assertNotEqual(column[4], wh.PROGRAM_BACKGROUND)
            self.assertEqual(column[5], wh.PROGRAM_BACKGROUND)

    def error_outline(self, s, p):
        return harness.near(s.pixel(*p.to_screen(*OUTLINE)), ERROR, tolerance=8)

    def test_answers_of_the_screenshot_portal(self):
        """A portal that refuses the screenshot: the desktop's picker's color
        is taken. Answers that give no usable image: a failed pick."""
        with wh.Session(portal="none") as s:
            home = s.home
            not_png = os.path.join(home, "not.png")
            with open(not_png, "w") as f:
                f.write("not a picture")
            small = os.path.join(home, "small.png")
            with wh.program(s, {"SDL_VIDEODRIVER": "wayland"}) as p:
                s.run(["grim", "-g", "0,0 10x10", small])
            cases = [
                ("refused, picked by the desktop", ["refuse", "0.2,0.4,0.6"], "#336699"),
                ("a missing file", ["uri", "file:///nonexistent/out.png"], None),
                ("a file that is no PNG", ["uri", "file://" + not_png], None),
                ("an image smaller than the screen", ["uri", "file://" + small], None),
                ("not a file URI", ["uri", "https://example.org/out.png"], None),
            ]
            for name, args, picked in cases:
                portal = FakePortal(s, *args)
                try:
                    with self.subTest(name), wh.program(s, {"SDL_VIDEODRIVER": "wayland"},
                                                        state=STATE) as p:
                        s.keys("-k", "p")
                        if picked:
                            harness.wait_for(lambda: s.clipboard() == picked, timeout=30,
                                             what="the desktop's color on the clipboard")
                            self.assertEqual(portal.calls, ["Screenshot", "PickColor"])
                        else:
                            harness.wait_for(lambda: self.error_outline(s, p), timeout=30,
                                             what="the error outline")
                            self.assertEqual(s.pixel(*p.to_screen(*NEW_SWATCH)), (10, 20, 30))
                            self.assertEqual(portal.calls, ["Screenshot"])
                        p.check_alive()
                finally:
                    portal.stop()
            # Nothing of the portal's was removed.
            self.assertTrue(os.path.exists(not_png) and os.path.exists(small))

    def test_escape_p_and_silence_while_the_portal_has_not_answered(self):
        with wh.Session(portal="none") as s:
            portal = FakePortal(s, "silent")
            try:
                with wh.program(s, {"SDL_VIDEODRIVER": "wayland"}, state=STATE) as p:
                    s.keys("-k", "p")
                    harness.wait_for(lambda: portal.calls == ["Screenshot"], timeout=30,
                                     what="the screenshot request")
                    # A second P while the request is open asks nothing more.
                    s.keys("-k", "p")
                    # Escape gives up the request and tells the portal.
                    s.keys("-k", "Escape")
                    harness.wait_for(lambda: portal.calls == ["Screenshot", "Close"], timeout=30,
                                     what="the request to be closed")
                    self.assertFalse(self.error_outline(s, p))
                    self.assertEqual(s.pixel(*p.to_screen(*NEW_SWATCH)), (10, 20, 30))
                    # The picker is idle again: P asks anew. Unanswered, the
                    # request ends after its 30 s as a failed pick.
                    s.keys("-k", "p")
                    harness.wait_for(lambda: portal.calls[2:] == ["Screenshot"], timeout=30,
                                     what="a new request")
                    asked = time.monotonic()
                    harness.wait_for(lambda: self.error_outline(s, p), timeout=60, interval=0.2,
                                     what="the error outline after the portal's silence")
                    self.assertGreater(time.monotonic() - asked, 25)
                    self.assertEqual(portal.calls[2:], ["Screenshot", "Close"])
                    self.assertEqual(s.pixel(*p.to_screen(*NEW_SWATCH)), (10, 20, 30))
                    p.check_alive()
            finally:
                portal.stop()

    def test_pick_fails_with_the_error_outline(self):
        cases = [
            ("no portal on the bus", {}),
            ("no session bus", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}),
        ]
        with wh.Session(portal="none") as s:
            for name, env in cases:
                with self.subTest(name), wh.program(s, {"SDL_VIDEODRIVER": "wayland", **env},
                                                    state=STATE) as p:
                    outline = p.to_screen(*OUTLINE)
                    self.assertFalse(harness.near(s.pixel(*outline), ERROR, tolerance=8))
                    s.keys("-k", "p")
                    harness.wait_for(lambda: harness.near(s.pixel(*outline), ERROR, tolerance=8),
                                     timeout=10, what="the error outline")
                    # The pick is over: the color is the one before, and the
                    # outline fades as after a failed paste.
                    self.assertEqual(s.pixel(*p.to_screen(380, 40)), (10, 20, 30))
                    harness.wait_for(lambda: not harness.near(s.pixel(*outline), ERROR,
                                                              tolerance=8),
                                     timeout=10, what="the outline to fade")
                    self.assertEqual(p.state_line(1), "10, 20, 30, 255")
                    p.check_alive()

    def test_software_renderer_shows_its_frames(self):
        """SDL's Wayland video has no window surface of its own: the software
        renderer's window must still show, at any output scale, and go on
        drawing with its controls where the pointer finds them. (The virtual
        pointer's layout is that of scale 1, so only there is it driven.)"""
        for scale in (1, 2):
            with self.subTest(scale=scale), wh.Session(portal="none", scale=scale) as s, \
                    wh.program(s, {"SDL_VIDEODRIVER": "wayland", "ZED_RENDERER": "software"},
                               state=STATE) as p:
                x, y, w, h = p.rect()
                self.assertEqual((w, h), (520, 330))
                self.assertEqual(s.pixel(*p.to_screen(*NEW_SWATCH)), (10, 20, 30))
                # Right of the palette's scrollbar: a frame drawn at the wrong
                # size would show its top left quarter there, stretched.
                self.assertEqual(s.pixel(*p.to_screen(514, 240)), wh.PROGRAM_BACKGROUND)
                if scale != 1:
                    continue
                s.move(*p.to_screen(*PIN, content=False))
                harness.wait_for(lambda: s.pixel(x + PIN[0], y + TOOLTIP_ROW) == TOOLTIP,
                                 timeout=30, what="the pin's tooltip")
                s.move(*p.to_screen(*HEX_BUTTON))
                s.click(1)
                harness.wait_for(lambda: s.clipboard() == "#0A141E", timeout=30,
                                 what="the hex code on the clipboard")

if __name__ == "__main__":
    unittest.main(verbosity=2)
