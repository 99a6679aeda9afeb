"""The frameless main window under a window manager (openbox on Xvfb): the
header drags the window, the edges resize it, and the header buttons keep it
on top, maximize and restore it, minimize it and close the program."""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ON_TOP, MINIMIZE, MAXIMIZE, CLOSE = 1, 2, 3, 4  # header buttons, left to right after "dim"


def xprop(env, *args):
    r = subprocess.run(["xprop", *args], env=env, capture_output=True, text=True, timeout=10)
    return r.stdout


def geometry(program):
    """The window's geometry; a program that ended fails the test with its output."""
    if program.proc.poll() is not None:
        raise AssertionError(f"the program ended with status {program.proc.returncode}: "
                             + program.proc.stderr.read().decode(errors="replace"))
    return program.geometry()


def wait_frameless(program):
    """Waits until the window manager manages the window and the program has
    removed its frame, which it does in its first frame."""
    harness.wait_for(lambda: "Normal" in wm_state(program), what="openbox to manage the window")
    harness.wait_for(
        lambda: "= 0, 0, 0, 0" in xprop(program.env, "-id", program.window, "_NET_FRAME_EXTENTS"),
        what="the window to lose its frame")


def wm_state(program):
    return xprop(program.env, "-id", program.window, "_NET_WM_STATE", "WM_STATE")


def press_header_button(program, index):
    """Clicks header button `index` (0 is the dim toggle) at its centre."""
    scale, _, _ = program.layout()
    view_w = geometry(program)[2] / scale
    program.click(view_w - 180 + 40 * index, 16, content=False)


def drag_screen(program, start, delta, steps=10):
    """A left-button drag in screen pixels, from start by delta."""
    program.xdotool("mousemove", *start)
    program.xdotool("mousemove", start[0] + 1, start[1])
    program.xdotool("mousemove", *start)
    program.xdotool("mousedown", 1)
    for i in range(1, steps + 1):
        program.xdotool("mousemove", start[0] + delta[0] * i // steps,
                        start[1] + delta[1] * i // steps)
        time.sleep(0.02)  # pacing of a hand-driven drag, not a wait for an effect
    program.xdotool("mouseup", 1)


def close_to(values, expected, tolerance=2):
    return all(abs(v - e) <= tolerance for v, e in zip(values, expected))


class MainWindowOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.program_dir = harness.ProgramDir()

    def tearDown(self):
        self.program_dir.cleanup()

    def test_header_drags_and_edges_resize(self):
        with harness.XServer() as x, harness.window_manager(x), harness.Program(x, self.program_dir) as p:
            wait_frameless(p)
            x0, y0, w0, h0 = geometry(p)
            self.assertEqual((w0, h0), (520, 330))

            # The header left of its buttons drags the window.
            drag_screen(p, (x0 + 100, y0 + 16), (120, 60))
            harness.wait_for(lambda: close_to(geometry(p), (x0 + 120, y0 + 60, 520, 330)),
                             what="the window to follow the header drag")

            # The header's button strip (here over the dim toggle) and the
            # content are no drag areas: the window stays where it is while
            # the right edge and the bottom-right corner resize it.
            x1, y1, _, _ = geometry(p)
            drag_screen(p, (x1 + 520 - 180, y1 + 16), (-150, 80))
            drag_screen(p, (x1 + 519, y1 + 160), (80, 0))
            harness.wait_for(lambda: close_to(geometry(p), (x1, y1, 600, 330)),
                             what="the right edge to widen the window")
            drag_screen(p, (x1 + 200, y1 + 150), (60, 60))
            drag_screen(p, (x1 + 599, y1 + 329), (40, 50))
            harness.wait_for(lambda: close_to(geometry(p), (x1, y1, 640, 380)),
                             what="the bottom-right corner to resize the window")
            # The top 8 pixels of the header resize rather than drag.
            drag_screen(p, (x1 + 200, y1 + 3), (30, -40))
            harness.wait_for(lambda: close_to(geometry(p), (x1, y1 - 40, 640, 420)),
                             what="the header's top band to resize the window")

    def test_header_buttons_on_top_maximize_restore_minimize(self):
        with harness.XServer() as x, harness.window_manager(x), harness.Program(x, self.program_dir) as p:
            wait_frameless(p)
            normal = geometry(p)

            press_header_button(p, ON_TOP)
            harness.wait_for(lambda: "_NET_WM_STATE_ABOVE" in wm_state(p), what="on top")
            press_header_button(p, ON_TOP)
            harness.wait_for(lambda: "_NET_WM_STATE_ABOVE" not in wm_state(p), what="not on top")

            press_header_button(p, MAXIMIZE)
            harness.wait_for(lambda: geometry(p) == (0, 0, 1280, 1024), what="the window to maximize")
            self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", wm_state(p))
            # The same button, now at the right end of the wider header, restores.
            press_header_button(p, MAXIMIZE)
            harness.wait_for(lambda: geometry(p) == normal, what="the window to restore")
            self.assertNotIn("_NET_WM_STATE_MAXIMIZED", wm_state(p))

            press_header_button(p, MINIMIZE)
            harness.wait_for(lambda: "Iconic" in wm_state(p), what="the window to minimize")

    def test_on_top_from_the_state_file_applies_at_start(self):
        self.program_dir.write("state.txt", "RGBA\n40, 90, 160, 255\n1\n0\n")
        with harness.XServer() as x, harness.window_manager(x), harness.Program(x, self.program_dir) as p:
            wait_frameless(p)
            harness.wait_for(lambda: "_NET_WM_STATE_ABOVE" in wm_state(p), what="on top at start")
            press_header_button(p, ON_TOP)
            harness.wait_for(lambda: "_NET_WM_STATE_ABOVE" not in wm_state(p), what="not on top")
            harness.wait_for(lambda: self.program_dir.line("state.txt", 2) == "0",
                             what="the state file to save the change")

    def test_close_button_ends_the_program_with_status_0(self):
        with harness.XServer() as x, harness.window_manager(x), harness.Program(x, self.program_dir) as p:
            wait_frameless(p)
            press_header_button(p, CLOSE)
            harness.wait_for(lambda: p.proc.poll() is not None, what="the program to end")
            self.assertEqual(p.proc.returncode, 0)


    def test_window_icons_of_16_32_and_64_pixels(self):
        with harness.XServer() as x, harness.Program(x, self.program_dir) as p:
            def icon_sizes():
                out = xprop(p.env, "-id", p.window, "_NET_WM_ICON")
                return re.findall(r"Icon \((\d+) x (\d+)\)", out)
            harness.wait_for(lambda: len(icon_sizes()) == 3, what="three icons")
            self.assertEqual(icon_sizes(), [("16", "16"), ("32", "32"), ("64", "64")])

if __name__ == "__main__":
    unittest.main(verbosity=2)
