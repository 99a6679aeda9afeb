"""`zedudoz pick` on a Wayland session (headless sway with the screenshot
portal): no main window, the loupe over the portal's still image, the arrow
keys nudge and `-` zooms, a left click prints the pixel with status 0 and
writes no state files, Esc ends with status 1 and prints nothing, --copy
leaves the hex on the Wayland clipboard after the command has ended (served
by the process that picked until another client copies), and a portal that
refuses says why: status 2, or the desktop's own picker's color."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import wayland_harness as wh  # noqa: E402
from test_wayland_picker import (GREEN, LEFT_WINDOW, PARK, PARKED_LOUPE, RED,  # noqa: E402
                                 RIGHT_WINDOW, ColorWindow, hexcode, loupe_swatch,
                                 session_with_xwayland)
from test_wayland_window import FakePortal  # noqa: E402

BACKGROUND_POINT = (80, 880)


class PickCommand:
    """`zedudoz pick ARGS` as the session's user, in a folder of its own
    with a configuration folder of its own (both must stay empty)."""

    def __init__(self, session, *args, env=None):
        # The pointer is parked in the top right corner before the command
        # starts: the headless compositor draws the pointer into its
        # screenshots. The loupe then shows beside it.
        session.move(*PARK)
        self.loupe_before = session.pixel(*PARKED_LOUPE)
        self.session = session
        self.dir = harness.ProgramDir()
        os.chmod(self.dir.path, 0o755)
        os.chown(self.dir.path, session.uid, session.gid)
        self.config = os.path.join(self.dir.path, "config")
        os.mkdir(self.config)
        os.chown(self.config, session.uid, session.gid)
        session.activate_keyboard()
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([self.dir.exe, "pick", *args],
                                     env=session.env({"XDG_CONFIG_HOME": self.config, **(env or {})}),
                                     cwd=self.dir.path, user=session.uid, group=session.gid,
                                     extra_groups=[], stdout=self.out, stderr=self.err)

    def finish(self, timeout=30):
        """(status, standard output, standard error) once it has ended."""
        status = self.proc.wait(timeout=timeout)
        self.out.seek(0)
        self.err.seek(0)
        return status, self.out.read(), self.err.read()

    def files(self):
        """What the command left in its folders besides itself."""
        return sorted(set(os.listdir(self.dir.path)) - {"zedudoz", "config"}) + os.listdir(self.config)

    def keepers(self):
        """Processes still running this copy of the executable."""
        out = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True, text=True,
                             timeout=10).stdout
        return [line for line in out.splitlines() if self.dir.exe in line]

    def stop(self):
        harness.stop_process(self.proc)
        for line in self.keepers():
            subprocess.run(["kill", line.split()[0]], check=False)
        self.out.close()
        self.err.close()
        self.dir.cleanup()


def wait_for_loupe(session, command):
    """Waits for the loupe over the still image, beside the parked pointer."""
    harness.wait_for(lambda: command.proc.poll() is not None or
                     session.pixel(*PARKED_LOUPE) != command.loupe_before,
                     timeout=30, what="the loupe over the screenshot")
    if command.proc.poll() is not None:
        raise AssertionError("the command ended: %r" % (command.finish(),))


class PickCommandOnWayland(unittest.TestCase):
    def setUp(self):
        missing = wh.missing_tools()
        if missing:
            self.fail("missing: " + ", ".join(missing))

    def command(self, session, *args, env=None):
        command = PickCommand(session, *args, env=env)
        self.addCleanup(command.stop)
        return command

    def test_move_nudge_zoom_click_prints_the_pixel(self):
        s = session_with_xwayland()
        self.addCleanup(s.__exit__, None, None, None)
        ColorWindow(s, LEFT_WINDOW, RED)
        ColorWindow(s, RIGHT_WINDOW, GREEN)
        c = self.command(s)
        wait_for_loupe(s, c)
        edge_x = LEFT_WINDOW[0] + LEFT_WINDOW[2] - 1  # the red window's last column
        y = LEFT_WINDOW[1] + 60
        s.move(edge_x, y)
        swatch = loupe_swatch(edge_x, y)
        harness.wait_for(lambda: s.pixel(*swatch) == RED, timeout=30,
                         what="the loupe over the red window")

        # Held long enough for a frame to see it; pressed again only until
        # the loupe shows the green window.
        def nudge():
            s.keys("-P", "Right", "-s", "150", "-p", "Right")
            return s.pixel(*swatch) == GREEN
        harness.wait_for(nudge, timeout=30, interval=0.2, what="the nudge to reach the green window")
        # At 4x the loupe sits 8 pixels further from the cursor: a point of
        # its swatch there is outside the 8x swatch.
        zoomed_swatch = (edge_x + 32 + 60, y + 32 + 276)
        self.assertNotEqual(s.pixel(*zoomed_swatch), GREEN)
        s.keys("-k", "minus")
        harness.wait_for(lambda: s.pixel(*zoomed_swatch) == GREEN, timeout=30,
                         what="the loupe at 4x")
        s.click(1)
        self.assertEqual(c.finish(), (0, (hexcode(GREEN) + "\n").encode(), b""))
        self.assertEqual(c.files(), [])

    def test_escape_and_click_with_a_format(self):
        with wh.Session() as s:
            c = self.command(s, "--format", "rgba")
            wait_for_loupe(s, c)
            s.move(*BACKGROUND_POINT)
            s.keys("-k", "Escape")
            self.assertEqual(c.finish(), (1, b"", b""))
            self.assertEqual(c.files(), [])

            c = self.command(s, "--format=rgba", "--no-loupe")
            # No loupe to wait for: the overlay's window, once sway has it,
            # shows the screenshot (taken with the pointer parked). A click
            # before the window has the pointer is nobody's.
            harness.wait_for(lambda: c.proc.poll() is not None or any(
                node["pid"] == c.proc.pid for node in wh.windows(s.tree())),
                timeout=30, what="the overlay's window")

            def picked():
                s.move(*BACKGROUND_POINT)
                s.click(1)
                return c.proc.poll() is not None
            harness.wait_for(picked, timeout=30, interval=0.5, what="the pick to take a click")
            self.assertEqual(c.finish(), (0, b"58, 123, 213, 255\n", b""))
            self.assertEqual(c.files(), [])

    def test_copy_keeps_the_clipboard_after_the_end(self):
        # Natively the process that picked keeps it; an X11 program under
        # XWayland that was not told about the Wayland session hands it to
        # an X11 keeper, which the compositor's bridge must accept.
        cases = [("native Wayland", False), ("XWayland without WAYLAND_DISPLAY", True)]
        for name, xwayland in cases:
            with self.subTest(name):
                s = session_with_xwayland() if xwayland else wh.Session().__enter__()
                try:
                    env = {"DISPLAY": s.xwayland_display(), "WAYLAND_DISPLAY": None} if xwayland else {}
                    c = PickCommand(s, "--copy", env=env)
                    try:
                        wait_for_loupe(s, c)
                        s.move(*BACKGROUND_POINT)
                        s.click(1)
                        self.assertEqual(c.finish(),
                                         (0, (hexcode(wh.BACKGROUND) + "\n").encode(), b""))
                        self.assertEqual(s.clipboard(), hexcode(wh.BACKGROUND))
                        self.assertTrue(c.keepers(), "a process keeps the clipboard")
                        self.assertEqual(c.files(), [])
                        # Another client copies: the keeper is no longer needed.
                        s.popen(["wl-copy", "--foreground", "other"])
                        harness.wait_for(lambda: not c.keepers(), timeout=30,
                                         what="the clipboard keeper to end")
                        self.assertEqual(s.clipboard(), "other")
                    finally:
                        c.stop()
                finally:
                    s.__exit__(None, None, None)

    def test_refused_screenshot(self):
        with wh.Session(portal="none") as s:
            # No portal at all: the bus's answer, in words.
            c = self.command(s)
            status, out, err = c.finish()
            self.assertEqual((status, out), (2, b""))
            self.assertIn(b"zedudoz: cannot pick: the screenshot portal answered", err)
            self.assertIn(b"org.freedesktop.portal.Desktop", err)
            cases = [
                # Screenshots refused: the desktop's own picker's color.
                (("refuse", "0.2,0.4,0.6"), ["Screenshot", "PickColor"], (0, b"#336699\n", b"")),
                # Both refused: why, and status 2.
                (("code", "2"), ["Screenshot", "PickColor"],
                 (2, b"", b"zedudoz: cannot pick: the screenshot portal refused the screenshot; "
                          b"the desktop's color picker: refused\n")),
                # The user said no in the desktop's dialog: as Esc, and no
                # second dialog.
                (("code", "1"), ["Screenshot"], (1, b"", b"")),
            ]
            for args, calls, result in cases:
                with self.subTest(args):
                    portal = FakePortal(s, *args)
                    try:
                        c = self.command(s)
                        self.assertEqual(c.finish(), result)
                        self.assertEqual(portal.calls, calls)
                    finally:
                        portal.stop()

    def test_a_signal_ends_the_pick_as_esc_does(self):
        with wh.Session() as s:
            c = self.command(s)
            wait_for_loupe(s, c)
            c.proc.terminate()
            self.assertEqual(c.finish(), (1, b"", b""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
