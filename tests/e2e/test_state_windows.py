"""Two windows on one palette file: neither erases the other's slots, each
sees the other's changes, and a lock held from outside delays a change
without stopping the window or losing the change."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import save_sign  # noqa: E402

SLOT_PITCH = 172 / 7
RED = "255, 0, 0, 255"
GREEN = "0, 255, 0, 255"
EMPTY_SLOT = (44, 44, 41, 255)


def slot_centre(index):
    return 314 + SLOT_PITCH * index + 10, 225


def state(color):
    """Without its alpha: the line the window writes back tells that it has
    read the file and saved its state."""
    return f"RGBA\n{color.rsplit(', ', 1)[0]}\n0\n0\n"


class TwoWindows(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)
        lines = ["-"] * 100
        lines[3] = "1, 2, 3, 255"
        self.dir.write("palette.txt", "\n".join(lines) + "\n")
        self.x = harness.XServer().__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)

    def start(self, color, x, others=()):
        self.dir.write("state.txt", state(color))
        p = harness.Program(self.x, self.dir, other_windows=others).__enter__()
        self.addCleanup(p.stop)
        p.xdotool("windowmove", p.window, x, 0)
        harness.wait_for(lambda: p.geometry()[0] == x, what="the window to move")
        harness.wait_for(lambda: self.dir.line("state.txt", 1) == color, what="the window to start")
        return p

    def wait_line(self, index, expected):
        harness.wait_for(lambda: self.dir.line("palette.txt", index) == expected,
                         what=f"palette line {index + 1} to be {expected!r}")

    def test_changes_of_both_windows_land_and_show_in_both(self):
        a = self.start(RED, 0)
        b = self.start(GREEN, 600, others={a.window})
        a.click(*slot_centre(1), button=3)
        self.wait_line(1, RED)
        b.click(*slot_centre(2), button=3)
        self.wait_line(2, GREEN)
        a.click(*slot_centre(3), button=2)
        self.wait_line(3, "-")
        self.assertEqual(self.dir.read("palette.txt").split("\n")[1:4], [RED, GREEN, "-"])
        for p in (a, b):
            p.move(200, 290)  # off the strip: no hover outline
            p.wait_pixel(*slot_centre(1), (255, 0, 0, 255))
            p.wait_pixel(*slot_centre(2), (0, 255, 0, 255))
            p.wait_pixel(*slot_centre(3), EMPTY_SLOT)

    def test_lock_held_from_outside_delays_the_change(self):
        a = self.start(RED, 0)
        lock = self.dir.file("zedudoz.lock")
        # Held until the test lets go (the end of cat's input), not for a
        # fixed time that a busy machine could outlast before the sign shows.
        holder = subprocess.Popen(["flock", lock, "cat"], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        harness.wait_for(lambda: subprocess.run(["flock", "-n", lock, "true"]).returncode != 0,
                         what="the lock to be held")
        a.click(*slot_centre(4), button=3)
        # The window goes on drawing: the slot shows, the file waits.
        a.wait_pixel(*slot_centre(4), (255, 0, 0, 255))
        self.assertEqual(self.dir.line("palette.txt", 4), "-")
        a.move(200, 290)
        save_sign.wait_sign(a, True)
        self.assertEqual(self.dir.line("palette.txt", 4), "-")
        holder.stdin.close()
        holder.wait(timeout=30)
        self.wait_line(4, RED)
        save_sign.wait_sign(a, False)


if __name__ == "__main__":
    unittest.main(verbosity=2)
