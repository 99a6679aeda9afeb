"""`zedudoz.exe pick --copy` under Wine on Xvfb: no main window, the loupe
beside the pointer, a left click prints the pixel's hex code, and the
clipboard still holds it after the program has ended. As in the window's
pick test, the program runs in a Wine virtual desktop whose background is
the known color, so that the low-level hook sees the click."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from wine_program import WINDOWS_EXE, wine_session  # noqa: E402

BACKGROUND = (0x3A, 0x7B, 0xD5)
LOUPE_SIZE = (264, 318)
PICK_POINT = (100, 100)


@unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
class WindowsPickCommand(unittest.TestCase):
    def test_click_prints_and_keeps_the_hex(self):
        with wine_session("wineprefix-e2e", background=BACKGROUND, wait_window=False,
                          args=("pick", "--copy")) as wine:
            harness.wait_for(lambda: wine.desktop_pixel(*PICK_POINT) == BACKGROUND, timeout=60,
                             what="the desktop's background color")
            wine.move(*PICK_POINT)
            # The loupe follows the pointer once the pick runs.
            corner = (PICK_POINT[0] + 24, PICK_POINT[1] + 24)
            harness.wait_for(lambda: wine.windows_of_size(LOUPE_SIZE) == [corner], timeout=60,
                             what="the loupe beside the pointer")
            self.assertEqual(wine.windows_of_size((520, 330)), [], "no main window")
            wine.xdotool("click", "1")
            harness.wait_for(lambda: "#3A7BD5\n" in wine.output().replace("\r\n", "\n"),
                             timeout=60, what="the picked hex on standard output")
            # The virtual desktop closes with its last program.
            harness.wait_for(lambda: wine.proc.poll() is not None, timeout=60,
                             what="the program to end")
            # --copy: the clipboard keeps the hex after the program has ended.
            harness.wait_for(lambda: wine.clipboard() == "#3A7BD5", timeout=60,
                             what="the hex on the clipboard")


if __name__ == "__main__":
    unittest.main(verbosity=2)
