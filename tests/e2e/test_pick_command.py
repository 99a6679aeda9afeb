"""`zedudoz pick` on Xvfb: no main window, the loupe beside the pointer, an
arrow key nudges, a left click prints the pixel (#RRGGBB, or the value text
of --format) with status 0 and writes no state files, Esc ends with status 1
and prints nothing, --copy leaves the hex on the clipboard after the process
has ended (served by a child until another client takes the clipboard)."""

import ctypes
import ctypes.util
import os
import select
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_desktop_picker import COLOR_WINDOW, ColorWindow, loupe_window  # noqa: E402

CLIPBOARD_MANAGER = os.environ.get("ZED_CLIPBOARD_MANAGER", "")
ROOT = "#3A7BD5"
BLUE = (0x3A, 0x7B, 0xD5)
RED = (0xCC, 0x33, 0x11)
# Red up to x 100, the screen's color from x 101 on.
EDGE = 101


class KeyboardProbe:
    """Whether another client holds the keyboard (a grab of our own fails
    with AlreadyGrabbed while the pick has it), and key taps."""

    def __init__(self, env):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XGrabServer.argtypes = [ctypes.c_void_p]
        self.x11.XUngrabServer.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(env["DISPLAY"].encode())
        self.root = self.x11.XDefaultRootWindow(self.display)

    def tap(self, name):
        """Presses and releases a key between two frames of the pick, as a
        quick tap can arrive. One request burst alone may still be cut in
        two on a busy machine (the server can turn to other clients after
        the press), and a release the pick reads more than a nudge interval
        after the press makes the key held: with the server grabbed, the
        pick's next round trip comes after the release."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.x11.XGrabServer(self.display)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XUngrabServer(self.display)
        self.x11.XFlush(self.display)

    def held_by_another(self):
        status = self.x11.XGrabKeyboard(self.display, self.root, 0, 1, 1, 0)
        if status == 0:
            self.x11.XUngrabKeyboard(self.display, 0)
        self.x11.XSync(self.display, 0)
        return status == 1  # AlreadyGrabbed

    def close(self):
        self.x11.XCloseDisplay(self.display)


@unittest.skipUnless(COLOR_WINDOW, "ZED_COLOR_WINDOW names the color window helper")
class PickCommand(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)
        self.config = tempfile.mkdtemp(prefix="zedudoz-config-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.config]))
        self.x = self.enterContext(harness.XServer())
        # A screen of a known color (xsetroot's root background reads black
        # on Xvfb), with a red strip above it on the left.
        self.screen = ColorWindow(self.x, 0, 0, 1280, 1024, BLUE)
        self.addCleanup(self.screen.close)
        self.red = ColorWindow(self.x, 0, 0, EDGE, 1024, RED)
        self.addCleanup(self.red.close)
        self.probe = KeyboardProbe(self.x.env())
        self.addCleanup(self.probe.close)

    def xdotool(self, *args):
        harness.run(["xdotool", *map(str, args)], self.x.env())

    def start(self, *args):
        env = self.x.env({"XDG_CONFIG_HOME": self.config})
        proc = subprocess.Popen([self.dir.exe, "pick", *args], env=env, cwd=self.dir.path,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(harness.stop_process, proc)
        harness.wait_for(self.probe.held_by_another, what="the pick to take the keyboard")
        return proc

    def finish(self, proc):
        out, err = proc.communicate(timeout=30)
        return proc.returncode, out, err

    def assert_no_state_files(self):
        self.assertEqual(os.listdir(self.dir.path), ["zedudoz"])
        self.assertEqual(os.listdir(self.config), [])

    def test_move_nudge_click_prints_the_pixel(self):
        proc = self.start()
        self.xdotool("mousemove", EDGE - 1, 300)
        harness.wait_for(lambda: loupe_window(self.x_program()), what="the loupe")
        self.probe.tap("Right")
        seen = []
        try:
            harness.wait_for(lambda: seen.append(self.pointer()) or seen[-1] == (EDGE, 300),
                             what="the nudge")
        except AssertionError as e:
            raise AssertionError(f"{e}; pointer positions seen: {sorted(set(seen))}") from None
        self.xdotool("click", 1)
        self.assertEqual(self.finish(proc), (0, (ROOT + "\n").encode(), b""))
        self.assert_no_state_files()
        # The click was the pick's: the window below never saw it.
        self.assertEqual(self.red.presses(), [])

    def test_escape_prints_nothing(self):
        proc = self.start("--format", "rgba")
        self.xdotool("mousemove", 50, 300)
        self.xdotool("key", "Escape")
        self.assertEqual(self.finish(proc), (1, b"", b""))
        self.assert_no_state_files()

    def test_format_and_no_loupe(self):
        proc = self.start("--format=rgba", "--no-loupe")
        self.xdotool("mousemove", 50, 300)
        self.xdotool("mousemove", 51, 300)
        self.assertIsNone(loupe_window(self.x_program()))
        self.xdotool("click", 1)
        self.assertEqual(self.finish(proc), (0, b"204, 51, 17, 255\n", b""))

    def test_copy_keeps_the_clipboard_after_the_end(self):
        proc = self.start("--copy")
        self.xdotool("mousemove", 400, 300)
        self.xdotool("mousemove", 401, 300)
        self.xdotool("click", 1)
        # The child that keeps the clipboard holds none of our pipes.
        self.assertEqual(self.finish(proc), (0, (ROOT + "\n").encode(), b""))
        clip = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.x.env(),
                              capture_output=True, timeout=10)
        self.assertEqual(clip.stdout, ROOT.encode())
        self.assertTrue(self.keepers(), "a process keeps the clipboard")
        # Another client takes the clipboard: the keeper is no longer needed.
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"other",
                       env=self.x.env(), timeout=10)
        harness.wait_for(lambda: not self.keepers(), what="the clipboard keeper to end")
        self.assert_no_state_files()

    @unittest.skipUnless(CLIPBOARD_MANAGER, "ZED_CLIPBOARD_MANAGER names the stand-in manager")
    def test_copy_hands_the_clipboard_to_a_clipboard_manager(self):
        manager = subprocess.Popen([CLIPBOARD_MANAGER], env=self.x.env(), stdout=subprocess.PIPE,
                                   text=True)
        self.addCleanup(harness.stop_process, manager)
        self.assertEqual(self.line_of(manager), "ready\n")
        proc = self.start("--copy")
        self.xdotool("mousemove", EDGE - 50, 300)
        self.xdotool("mousemove", EDGE - 49, 300)
        self.xdotool("click", 1)
        self.assertEqual(self.finish(proc), (0, b"#CC3311\n", b""))
        self.assertEqual(self.line_of(manager), "saved #CC3311\n")
        # Handed over: nothing of ours keeps running, the manager serves it.
        harness.wait_for(lambda: not self.keepers(), what="the clipboard keeper to end")
        clip = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.x.env(),
                              capture_output=True, timeout=10)
        self.assertEqual(clip.stdout, b"#CC3311")

    def line_of(self, proc, timeout=30):
        """The next line a helper prints, waiting at most `timeout` seconds."""
        ready, _, _ = select.select([proc.stdout], [], [], timeout)
        self.assertTrue(ready, "the helper printed nothing")
        return proc.stdout.readline()

    def keepers(self):
        """Processes still running our copy of the executable."""
        out = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True, text=True,
                             timeout=10).stdout
        return [line for line in out.splitlines() if self.dir.exe in line]

    def pointer(self):
        return harness.pointer_position(self.x.display)

    def x_program(self):
        """What loupe_window needs of a program: its environment."""
        return type("Env", (), {"env": self.x.env()})()


if __name__ == "__main__":
    unittest.main(verbosity=2)
