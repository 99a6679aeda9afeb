"""The screen picker on X11: the live preview follows the pointer over another
program's window, the loupe sits beside the pointer, an arrow key nudges the
pointer one pixel, a left click copies the pixel's hex code without reaching
the window below, other buttons pass through, Escape restores the color."""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

COLOR_WINDOW = os.environ.get("ZED_COLOR_WINDOW", "")
NEW_SWATCH = (380, 40)  # the "New" swatch's lower half: the current color
HEX_BUTTON = (410, 268)  # "Copy hex"
PICK_SCREEN = (440, 29)  # "Pick Screen"
BLUE = (0x33, 0x66, 0xCC)
RED = (0xCC, 0x33, 0x11)


class ColorWindow:
    """A window of one color owned by a helper process; collects the button
    presses it receives."""

    def __init__(self, xserver, x, y, width, height, rgb, mode=None):
        self.proc = subprocess.Popen(
            [COLOR_WINDOW, str(x), str(y), str(width), str(height), "%02X%02X%02X" % rgb]
            + ([mode] if mode else []),
            env=xserver.env(), stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(30):
            raise AssertionError("the color window did not appear")

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith("ready"):
                self.ready.set()
            elif line.startswith("press"):
                self.lines.append(line.split()[1])

    def presses(self):
        return list(self.lines)

    def close(self):
        self.proc.kill()
        self.proc.wait()


class XRRMonitorInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
                ("mheight", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class XRRScreenResources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("config_timestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ctypes.c_ulong)),
                ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


class Xlib:
    """Direct pointer queries, XTest key taps and XRandR monitors."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.c_void_p] * 7
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XGrabServer.argtypes = [ctypes.c_void_p]
        self.x11.XUngrabServer.argtypes = [ctypes.c_void_p]
        self.xrandr = ctypes.CDLL(ctypes.util.find_library("Xrandr") or "libXrandr.so.2")
        self.xrandr.XRRGetScreenResources.restype = ctypes.POINTER(XRRScreenResources)
        self.xrandr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xrandr.XRRFreeScreenResources.argtypes = [ctypes.POINTER(XRRScreenResources)]
        self.xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                              ctypes.POINTER(XRRMonitorInfo)]
        self.xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
        self.xext.XShapeGetRectangles.restype = ctypes.POINTER(XRectangle)
        self.xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                                  ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.c_int)]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise AssertionError("cannot open the display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def pointer(self):
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        self.x11.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child),
                               ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                               ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value

    def tap(self, name):
        """Presses and releases a key with the server grabbed, so that no
        other client's request comes between the two: they reach the
        program together, between two of its frames, however busy the
        machine (a release sent after watching for the press's effect can
        come late enough for the key to count as held)."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.x11.XGrabServer(self.display)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XUngrabServer(self.display)
        self.x11.XFlush(self.display)

    def set_monitors(self, rects):
        """Splits the screen into monitors (x, y, width, height); the first
        takes over the screen's one output, so XRandR reports these alone."""
        resources = self.xrandr.XRRGetScreenResources(self.display, self.root)
        output = (ctypes.c_ulong * 1)(resources.contents.outputs[0])
        self.xrandr.XRRFreeScreenResources(resources)
        for i, (x, y, width, height) in enumerate(rects):
            monitor = XRRMonitorInfo(
                name=self.x11.XInternAtom(self.display, f"test-monitor-{i}".encode(), 0),
                primary=int(i == 0), noutput=int(i == 0), x=x, y=y, width=width, height=height,
                mwidth=width // 4, mheight=height // 4, outputs=output if i == 0 else None)
            self.xrandr.XRRSetMonitor(self.display, self.root, ctypes.byref(monitor))
        self.x11.XSync(self.display, 0)

    def shape_contains(self, window, x, y):
        """Whether the point lies in the window's bounding shape."""
        count, ordering = ctypes.c_int(), ctypes.c_int()
        rects = self.xext.XShapeGetRectangles(self.display, int(window), 0, ctypes.byref(count),
                                              ctypes.byref(ordering))
        try:
            return any(r.x <= x < r.x + r.width and r.y <= y < r.y + r.height
                       for r in (rects[i] for i in range(count.value)))
        finally:
            if rects:
                self.x11.XFree(rects)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def loupe_window(program):
    ids = harness.find_windows(program.env, "--onlyvisible", "--name", "zedudoz_loupe")
    return ids[0] if ids else None


def window_position(program, window):
    out = program.xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def open_loupe(program):
    """Starts a pick with the P key; returns the loupe window once it shows."""
    program.key("p")
    return harness.wait_for(lambda: loupe_window(program), what="the loupe window")


def point_at(program, loupe, pointer, position):
    """Moves the pointer and waits for the loupe to follow to `position`."""
    program.xdotool("mousemove", *pointer)
    harness.wait_for(lambda: window_position(program, loupe) == position,
                     what=f"the loupe at {position} for the pointer at {pointer}")


def window_pixels(program, window):
    r = subprocess.run(["xwd", "-silent", "-id", window], env=program.env, capture_output=True,
                       timeout=30)
    if r.returncode != 0:
        raise AssertionError("xwd failed: " + r.stderr.decode(errors="replace"))
    return harness.read_xwd(r.stdout)[2]


def window_argb(program, window):
    """The window's depth and its pixels as (alpha, red, green, blue), the
    alpha from the bits outside the color masks (255 without such bits)."""
    r = subprocess.run(["xwd", "-silent", "-id", window], env=program.env, capture_output=True,
                       timeout=30)
    data = r.stdout
    header = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = header[0], header[3], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks = header[14:17]
    if bits_per_pixel != 32:
        raise AssertionError(f"unexpected xwd layout: {bits_per_pixel} bits per pixel")
    offset = header_size + header[19] * 12
    fmt = "<I" if byte_order == 0 else ">I"
    alpha_mask = 0xFFFFFFFF & ~(masks[0] | masks[1] | masks[2]) if depth == 32 else 0

    def channel(value, mask):
        return (value & mask) >> ((mask & -mask).bit_length() - 1) if mask else 255

    def at(x, y):
        (v,) = struct.unpack_from(fmt, data, offset + y * bytes_per_line + x * 4)
        return (channel(v, alpha_mask), *(channel(v, m) for m in masks))
    return depth, at


@unittest.skipUnless(COLOR_WINDOW, "ZED_COLOR_WINDOW names the color window helper")
class ScreenPicker(unittest.TestCase):
    def setUp(self):
        self.program_dir = harness.ProgramDir()

    def tearDown(self):
        self.program_dir.cleanup()

    def wait_swatch(self, program, rgb):
        program.wait_pixel(*NEW_SWATCH, (*rgb, 255))

    def wait_clipboard(self, program, text):
        seen = []

        def check():
            seen[:] = [program.clipboard()]
            return seen[0] == text
        try:
            harness.wait_for(check, what=f"the clipboard to hold {text!r}")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {seen}") from None

    def test_pick_copies_the_hex_and_escape_restores_the_color(self):
        with harness.XServer() as x:
            blue = ColorWindow(x, 20, 40, 100, 150, BLUE)
            red = ColorWindow(x, 20, 250, 100, 150, RED)
            xlib = Xlib(x.display)
            try:
                with harness.Program(x, self.program_dir) as p:
                    p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
                    loupe = open_loupe(p)

                    # Live preview: the "New" swatch follows the pixel under the
                    # pointer; the loupe sits 24 pixels right of and below it.
                    # (Screenshots wait for the loupe to leave the main window:
                    # xwd reads windows under a loupe of another visual differently.)
                    point_at(p, loupe, (60, 100), (84, 124))
                    self.wait_swatch(p, BLUE)
                    point_at(p, loupe, (60, 300), (84, 324))
                    self.wait_swatch(p, RED)

                    # Flipped to the left and above near the screen's far corner.
                    point_at(p, loupe, (1200, 900), (1200 - 288, 900 - 342))

                    # Its pixels: the magnified capture, the red centre marker
                    # and the swatch, all in their true colors.
                    point_at(p, loupe, (60, 100), (84, 124))

                    def loupe_shows_blue():
                        rows = window_pixels(p, loupe)
                        return (harness.near(harness.pixel(rows, 20, 20), (*BLUE, 255))
                                and harness.near(harness.pixel(rows, 129, 129), (226, 74, 62, 255))
                                and harness.near(harness.pixel(rows, 30, 272), (*BLUE, 255)))
                    harness.wait_for(loupe_shows_blue, what="the loupe to show the blue window")

                    # One tap, one nudge.
                    p.xdotool("windowfocus", "--sync", p.window)
                    start = xlib.pointer()
                    xlib.tap("Right")
                    harness.wait_for(lambda: xlib.pointer() != start, interval=0.001,
                                     what="the arrow key to move the pointer")
                    self.assertEqual(xlib.pointer(), (start[0] + 1, start[1]))

                    # A right click passes through to the window below; picking goes on.
                    p.xdotool("click", 3)
                    harness.wait_for(lambda: "3" in blue.presses(), what="the right click to pass")
                    self.assertEqual(loupe_window(p), loupe)

                    # The left click picks and copies exactly '#RRGGBB'; the
                    # window below never sees it. A middle click afterwards
                    # reaches the window and marks the end of its events.
                    p.xdotool("click", 1)
                    self.wait_clipboard(p, "#3366CC")
                    harness.wait_for(lambda: loupe_window(p) is None, what="the loupe to hide")
                    p.xdotool("click", 2)
                    harness.wait_for(lambda: "2" in blue.presses(), what="the middle click")
                    self.assertEqual(blue.presses(), ["3", "2"])
                    self.wait_swatch(p, BLUE)

                    # A second pick over the red window, cancelled with Escape.
                    loupe = open_loupe(p)
                    point_at(p, loupe, (60, 300), (84, 324))
                    self.wait_swatch(p, RED)
                    p.key("Escape")
                    harness.wait_for(lambda: loupe_window(p) is None, what="Escape to hide the loupe")
                    self.wait_swatch(p, BLUE)
                    p.set_clipboard("before")
                    self.wait_clipboard(p, "before")
                    p.click(*HEX_BUTTON)
                    self.wait_clipboard(p, "#3366CC")
            finally:
                xlib.close()
                blue.close()
                red.close()

    def test_pick_started_with_the_button_takes_the_next_click(self):
        # The press on "Pick Screen" starts the grab while the button is still
        # held; its release must not end the pick, the next press picks.
        with harness.XServer() as x:
            blue = ColorWindow(x, 20, 40, 100, 150, BLUE)
            try:
                with harness.Program(x, self.program_dir) as p:
                    p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
                    p.click(*PICK_SCREEN)
                    loupe = harness.wait_for(lambda: loupe_window(p), what="the loupe window")
                    point_at(p, loupe, (60, 100), (84, 124))
                    self.wait_swatch(p, BLUE)
                    p.xdotool("click", 1)
                    self.wait_clipboard(p, "#3366CC")
                    harness.wait_for(lambda: loupe_window(p) is None, what="the loupe to hide")
                    p.xdotool("click", 2)
                    harness.wait_for(lambda: "2" in blue.presses(), what="the middle click")
                    self.assertEqual(blue.presses(), ["2"])
            finally:
                blue.close()

    def test_capture_at_the_screen_edges_reads_black_outside(self):
        # A small window in each corner; the pointer on the corner pixel.
        # (pointer, loupe position, loupe pixels that show the window, that
        # show the black outside the screen)
        corners = [
            ((0, 0), (24, 24), [(140, 140), (250, 250)], [(12, 12), (12, 140), (140, 12)]),
            ((1279, 1023), (1279 - 288, 1023 - 342), [(12, 12), (124, 124)],
             [(140, 140), (12, 250), (250, 12)]),
        ]
        with harness.XServer() as x:
            windows = [ColorWindow(x, 0, 0, 20, 20, BLUE), ColorWindow(x, 1260, 1004, 20, 20, BLUE)]
            try:
                with harness.Program(x, self.program_dir) as p:
                    p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
                    for pointer, position, inside, outside in corners:
                        loupe = open_loupe(p)
                        point_at(p, loupe, pointer, position)
                        self.wait_swatch(p, BLUE)

                        def edge_shown():
                            rows = window_pixels(p, loupe)
                            return (all(harness.near(harness.pixel(rows, *xy), (*BLUE, 255))
                                        for xy in inside)
                                    and all(harness.near(harness.pixel(rows, *xy), (0, 0, 0, 255))
                                            for xy in outside))
                        harness.wait_for(edge_shown, what=f"black outside the screen at {pointer}")
                        p.key("Escape")
                        harness.wait_for(lambda: loupe_window(p) is None,
                                         what="Escape to hide the loupe")
            finally:
                for window in windows:
                    window.close()

    def test_loupe_stays_on_the_monitor_under_the_pointer(self):
        # A wide monitor on the left and a narrow one on the right.
        cases = [
            ((100, 100), (124, 124)),
            ((700, 100), (700 - 288, 124)),   # flips left before the left monitor's edge
            ((950, 900), (974, 900 - 342)),   # on the right monitor, flipped up
            ((1100, 100), (900, 124)),        # flipped left, but kept on the right monitor
        ]
        with harness.XServer() as x:
            xlib = Xlib(x.display)
            try:
                xlib.set_monitors([(0, 0, 900, 1024), (900, 0, 380, 1024)])
                with harness.Program(x, self.program_dir) as p:
                    p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
                    loupe = open_loupe(p)
                    for pointer, position in cases:
                        point_at(p, loupe, pointer, position)
                    p.key("Escape")
                    harness.wait_for(lambda: loupe_window(p) is None, what="Escape to hide the loupe")
            finally:
                xlib.close()

    def test_active_grab_when_another_client_holds_the_button_on_the_root(self):
        with harness.XServer() as x:
            # This window's client grabs button 1 on the root window first, so
            # the picker's own passive grab is refused.
            blue = ColorWindow(x, 20, 40, 100, 150, BLUE, mode="grab-root")
            try:
                with harness.Program(x, self.program_dir) as p:
                    p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
                    point_at(p, open_loupe(p), (60, 100), (84, 124))
                    self.wait_swatch(p, BLUE)
                    # The right button and the wheel pass through the grab to
                    # the window below; the pick goes on.
                    for button in ("3", "4"):
                        p.xdotool("click", button)
                        harness.wait_for(lambda: button in blue.presses(),
                                         what=f"button {button} to reach the window")
                    self.assertIsNotNone(loupe_window(p))
                    p.xdotool("click", 1)
                    self.wait_clipboard(p, "#3366CC")
                    harness.wait_for(lambda: loupe_window(p) is None, what="the loupe to hide")
                    # The grab is gone once the pick ended: the middle click
                    # reaches the window, the left click before it did not.
                    p.xdotool("click", 2)
                    harness.wait_for(lambda: "2" in blue.presses(), what="the middle click")
                    self.assertEqual(blue.presses(), ["3", "4", "2"])
            finally:
                blue.close()


    def test_loupe_is_translucent_with_a_compositor_and_shaped_without(self):
        # The panel's premultiplied fill and border, and its transparent corner.
        fill, border, corner = (1, 159), (0, 159), (0, 0)
        for mode in (None, "compositor"):
            with self.subTest(mode=mode), harness.XServer() as x:
                # The window only claims the compositor's selection when asked.
                helper = ColorWindow(x, 1000, 40, 100, 100, BLUE, mode=mode)
                xlib = Xlib(x.display)
                try:
                    with harness.Program(x, self.program_dir) as p:
                        p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
                        loupe = open_loupe(p)
                        point_at(p, loupe, (60, 100), (84, 124))
                        expected_fill = (27, 22, 19)  # (28, 23, 20) x 247 / 255
                        harness.wait_for(lambda: window_argb(p, loupe)[1](*fill)[1:] == expected_fill,
                                         what="the loupe's panel")
                        depth, at = window_argb(p, loupe)
                        self.assertEqual(at(*border)[1:], (198, 189, 184))  # (220, 210, 205) x 230 / 255
                        if mode == "compositor":
                            self.assertEqual(depth, 32)
                            self.assertEqual(at(*fill)[0], 247)
                            self.assertEqual(at(*border)[0], 230)
                            self.assertEqual(at(*corner), (0, 0, 0, 0))
                            self.assertTrue(xlib.shape_contains(loupe, *corner))
                        else:
                            self.assertEqual(depth, 24)
                            self.assertFalse(xlib.shape_contains(loupe, *corner))
                            self.assertFalse(xlib.shape_contains(loupe, 263, 317))
                            for point in (fill, border, (12, 0), (263, 159), (130, 317)):
                                self.assertTrue(xlib.shape_contains(loupe, *point), point)
                        p.key("Escape")
                        harness.wait_for(lambda: loupe_window(p) is None, what="Escape to hide the loupe")
                finally:
                    xlib.close()
                    helper.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
