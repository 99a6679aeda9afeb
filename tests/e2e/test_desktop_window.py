"""The frameless main window under a window manager (openbox on Xvfb): the
header drags the window, the edges resize it, and the header buttons keep it
on top, maximize and restore it, minimize it and close the program."""

import ctypes
import ctypes.util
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


def drag_screen(program, start, delta, steps=10, until=None):
    """A left-button drag in screen pixels, from start by delta. With until,
    the button is held at the end, as a hand holds it until the window is
    where it should be, until until() is true: a move or resize handed to the
    window manager starts only when the program takes the press, which on a
    busy machine may come after all the motion, and then follows only the
    motion after it."""
    program.xdotool("mousemove", *start)
    program.xdotool("mousemove", start[0] + 1, start[1])
    program.xdotool("mousemove", *start)
    program.xdotool("mousedown", 1)
    for i in range(1, steps + 1):
        program.xdotool("mousemove", start[0] + delta[0] * i // steps,
                        start[1] + delta[1] * i // steps)
        time.sleep(0.02)  # pacing of a hand-driven drag, not a wait for an effect
    end = (start[0] + delta[0], start[1] + delta[1])
    if until is not None:
        nudges = [0]

        def settled():
            if until():
                return True
            # A pixel off the end and back: motion for a move or resize
            # that started after the last step.
            nudges[0] += 1
            program.xdotool("mousemove", end[0] + nudges[0] % 2, end[1])
            return False
        try:
            harness.wait_for(settled, what="the drag's effect while its button is held")
        finally:
            program.xdotool("mousemove", *end)
    program.xdotool("mouseup", 1)


def pointer_free(xserver):
    """Whether no client (the window manager in a move or resize) holds the
    pointer grabbed: a grab of our own succeeds."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_ulong]
    x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(xserver.display.encode())
    if not display:
        raise AssertionError("cannot open the display")
    try:
        async_mode = 1
        free = x11.XGrabPointer(display, x11.XDefaultRootWindow(display), 0, 0, async_mode,
                                async_mode, 0, 0, 0) == 0
        if free:
            x11.XUngrabPointer(display, 0)
        return free
    finally:
        x11.XCloseDisplay(display)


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
            def moved():
                return close_to(geometry(p), (x0 + 120, y0 + 60, 520, 330))
            drag_screen(p, (x0 + 100, y0 + 16), (120, 60), until=moved)
            harness.wait_for(moved, what="the window to follow the header drag")

            # The header's button strip (here over the dim toggle) and the
            # content are no drag areas: the window stays where it is while
            # the right edge and the bottom-right corner resize it.
            x1, y1, _, _ = geometry(p)
            drag_screen(p, (x1 + 520 - 180, y1 + 16), (-150, 80))
            def widened():
                return close_to(geometry(p), (x1, y1, 600, 330))
            drag_screen(p, (x1 + 519, y1 + 160), (80, 0), until=widened)
            harness.wait_for(widened, what="the right edge to widen the window")
            drag_screen(p, (x1 + 200, y1 + 150), (60, 60))
            def cornered():
                return close_to(geometry(p), (x1, y1, 640, 380))
            drag_screen(p, (x1 + 599, y1 + 329), (40, 50), until=cornered)
            harness.wait_for(cornered, what="the bottom-right corner to resize the window")
            # The top 8 pixels of the header resize rather than drag.
            def raised():
                return close_to(geometry(p), (x1, y1 - 40, 640, 420))
            drag_screen(p, (x1 + 200, y1 + 3), (30, -40), until=raised)
            harness.wait_for(raised, what="the header's top band to resize the window")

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


    def test_zero_length_clicks_on_the_header_start_no_move_or_resize(self):
        with harness.XServer() as x, harness.window_manager(x), harness.Program(x, self.program_dir) as p:
            wait_frameless(p)
            x0, y0, w0, h0 = geometry(p)
            above = False
            # The drag area, and the 8-pixel band at the top that resizes.
            for point in ((100, 16), (200, 3)):
                with self.subTest(point=point):
                    sx, sy = x0 + point[0], y0 + point[1]
                    p.xdotool("mousemove", sx + 1, sy, "mousemove", sx, sy)
                    p.xdotool("mousedown", 1, "mouseup", 1)
                    # A move or resize left running follows the pointer now,
                    # and holds the pointer grabbed until the next click.
                    p.xdotool("mousemove", sx + 150, sy + 120)
                    harness.wait_for(lambda: pointer_free(x) and geometry(p) == (x0, y0, w0, h0),
                                     what="no move or resize running, the window in place")
                    # The on-top button where it is while the window stays put.
                    button = (x0 + w0 - 180 + 40 * ON_TOP, y0 + 16)
                    p.xdotool("mousemove", *button, "click", 1)
                    above = not above
                    harness.wait_for(lambda: ("_NET_WM_STATE_ABOVE" in wm_state(p)) == above,
                                     what="the on-top button to act")
                    self.assertEqual(geometry(p), (x0, y0, w0, h0))

    def test_double_click_on_the_header_maximizes_and_restores(self):
        clicks = {
            "zero-length": ["click", "--repeat", 2, "--delay", 100, 1],
            # The first press starts a move, which its release ends.
            "held": ["mousedown", 1, "sleep", 0.06, "mouseup", 1, "sleep", 0.1,
                     "mousedown", 1, "sleep", 0.06, "mouseup", 1],
        }
        with harness.XServer() as x, harness.window_manager(x), harness.Program(x, self.program_dir) as p:
            wait_frameless(p)
            normal = geometry(p)
            for name, double_click in clicks.items():
                with self.subTest(name):
                    for expected in ((0, 0, x.width, x.height), normal):
                        wx, wy, _, _ = geometry(p)
                        p.xdotool("mousemove", wx + 101, wy + 16, "mousemove", wx + 100, wy + 16)
                        p.xdotool(*double_click)
                        harness.wait_for(lambda: geometry(p) == expected,
                                         what=f"the window at {expected}")

    def test_window_icons_of_16_32_and_64_pixels(self):
        with harness.XServer() as x, harness.Program(x, self.program_dir) as p:
            def icon_sizes():
                out = xprop(p.env, "-id", p.window, "_NET_WM_ICON")
                return re.findall(r"Icon \((\d+) x (\d+)\)", out)
            harness.wait_for(lambda: len(icon_sizes()) == 3, what="three icons")
            self.assertEqual(icon_sizes(), [("16", "16"), ("32", "32"), ("64", "64")])

class WindowEdges(unittest.TestCase):
    def setUp(self):
        self.program_dir = harness.ProgramDir()
        self.addCleanup(self.program_dir.cleanup)

    def test_resize_cursors_over_the_bands_and_corners(self):
        with harness.XServer() as x, harness.Program(x, self.program_dir) as p:
            _, _, w, h = geometry(p)
            cases = [
                ((3, 160), "sb_h_double_arrow"), ((w - 3, 160), "sb_h_double_arrow"),
                ((200, 3), "sb_v_double_arrow"), ((200, h - 3), "sb_v_double_arrow"),
                ((3, 3), "top_left_corner"), ((w - 3, h - 3), "top_left_corner"),
                ((w - 3, 3), "top_right_corner"), ((3, h - 3), "top_right_corner"),
                ((100, 16), "left_ptr"),  # the header's drag area
            ]
            for point, name in cases:
                with self.subTest(point=point):
                    p.move(*point, content=False)
                    harness.wait_for(lambda: harness.cursor_name(x) == name,
                                     what=f"the cursor {name}; it is {harness.cursor_name(x)!r}")


class HighDpi(unittest.TestCase):
    """The window opens as much larger as the display's DPI lies above 96,
    as on Windows, and its layout and text are drawn at that scale."""

    def setUp(self):
        self.program_dir = harness.ProgramDir()
        self.addCleanup(self.program_dir.cleanup)

    def test_window_size_and_text_follow_the_desktop_scale(self):
        cases = [  # the 96 DPI case first: the others' text is measured against it
            ("96 DPI", "Xft.dpi:\t96\n", {}, 1),
            ("Xft.dpi 192", "Xft.dpi:\t192\n", {}, 2),
            ("Xft.dpi 144 over GDK_SCALE", "Xft.dpi:\t144\n", {"GDK_SCALE": "2"}, 1.5),
            ("GDK_SCALE", None, {"GDK_SCALE": "2"}, 2),
            ("QT_SCALE_FACTOR", None, {"QT_SCALE_FACTOR": "1.5"}, 1.5),
        ]
        label_at_96 = None
        for name, resources, env, scale in cases:
            # A screen where the grown window still lies whole.
            with self.subTest(name), harness.XServer(width=2560, height=1600) as x:
                if resources:
                    subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                                    "RESOURCE_MANAGER", resources], env=x.env(), check=True,
                                   timeout=10)
                with harness.Program(x, self.program_dir, env) as p:
                    size = (round(520 * scale), round(330 * scale))
                    harness.wait_for(lambda: geometry(p)[2:] == size,
                                     what=f"the window at {size}; it is {geometry(p)[2:]}")
                    label = harness.wait_for(lambda: pick_label_width(p, scale),
                                             what="the Pick Screen label")
                    if label_at_96 is None:
                        label_at_96 = label
                    self.assertAlmostEqual(label, label_at_96 * scale, delta=3)


def pick_label_width(p, scale):
    """The width in pixels of the dark text on the light "Pick Screen"
    button, once it is drawn and two screenshots agree; None before."""
    rows = p.screenshot()[2]
    if rows != p.screenshot()[2]:
        return None
    # Drawn yet: the button's light fill left of its text.
    if harness.pixel(rows, int(414 * scale), int((32 + 29) * scale))[0] < 200:
        return None
    # Inside the button, clear of its rounded corners (content units, the
    # header above them).
    top, bottom = int((32 + 18) * scale), int((32 + 40) * scale)
    left, right = int(416 * scale), int(500 * scale)
    columns = [x for x in range(left, right)
               if any(harness.pixel(rows, x, y)[0] < 100 for y in range(top, bottom))]
    return columns[-1] - columns[0] + 1 if columns else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
