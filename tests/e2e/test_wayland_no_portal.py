"""Picking on a Wayland session where the screenshot service cannot be
reached: no portal on the session bus, or no session bus at all. P ends as
a cancelled pick with the value field's error outline, the color stays and
the program keeps running."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import wayland_harness as wh  # noqa: E402

STATE = "RGBA\n10, 20, 30, 255\n0\n0\n"
OUTLINE = (150, 256)  # a point of the value field's top outline
ERROR = (255, 105, 97)


class PickWithoutPortal(unittest.TestCase):
    def test_pick_fails_with_the_error_outline(self):
        missing = wh.missing_tools()
        if missing:
            self.fail("missing: " + ", ".join(missing))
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
