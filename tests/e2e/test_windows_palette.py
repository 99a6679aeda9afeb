"""The Windows build's palette under Wine: a slot stored with a click lands
in palette.txt beside the executable (a portable folder), written through
the lock file and a temporary file of its own that does not stay behind."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from wine_program import WINDOWS_EXE, wine_session  # noqa: E402

# Slot 1's centre in the window at its first size: the content block
# starts below the 32-unit header.
SLOT_1 = (314 + 172 / 7 + 10, 32 + 225)


@unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
class WindowsPalette(unittest.TestCase):
    def test_stored_slot_is_saved_beside_the_executable(self):
        with wine_session("wineprefix-e2e", state_file="RGBA\n255, 128, 0, 255\n0\n0\n") as wine:
            harness.wait_for(lambda: (wine.geometry() or (0, 0, 0, 0))[2:] == (520, 330),
                             what="the window at its first size")
            x, y, _, _ = wine.geometry()
            point = (int(x + SLOT_1[0]), int(y + SLOT_1[1]))
            # A first motion may be missed after the window shows: move twice.
            wine.move(point[0] + 1, point[1])
            wine.move(*point)
            wine.xdotool("click", "3")

            def line(index):
                try:
                    with open(os.path.join(wine.dir, "palette.txt"), newline="") as f:
                        return f.read().split("\n")[index]
                except (OSError, IndexError):
                    return None
            harness.wait_for(lambda: line(1) == "255, 128, 0, 255", what="the stored slot")
            self.assertEqual([line(0), line(2)], ["-", "-"])
            files = set(os.listdir(wine.dir)) - {"wine.txt"}
            self.assertEqual(files, {"palette.txt", "state.txt", "zedudoz.exe", "zedudoz.lock"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
