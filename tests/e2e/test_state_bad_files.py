"""Files that are not what they seem, beside the real executable: each must
neither hang the program, nor lose saved colors, nor make it write where it
must not."""

import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import save_sign  # noqa: E402

SLOT_PITCH = 172 / 7
HSL_STATE = "HSL\n255, 128, 0\n1\n0\n"
DEFAULT_STATE = "RGBA\n36, 156, 242, 255\n0\n0\n"
FULL_PALETTE = "".join(f"{k}, {255 - k}, 9, 255\n" for k in range(100))


def slot_centre(index):
    return 314 + SLOT_PITCH * index + 10, 225


class BadFiles(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)
        self.other = tempfile.mkdtemp(prefix="zedudoz-victim-")
        self.addCleanup(shutil.rmtree, self.other, True)

    def read(self, name):
        with open(self.dir.file(name), "rb") as f:
            return f.read()

    def test_fifo_state_and_planted_temporary_symlinks(self):
        os.mkfifo(self.dir.file("state.txt"))
        victim = os.path.join(self.other, "victim")
        with open(victim, "wb") as f:
            f.write(b"precious bytes\n")
        for name in ("state.txt.tmp", "palette.txt.tmp"):
            os.symlink(victim, self.dir.file(name))
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            # It starts (a FIFO read would block it before the first frame)
            # with the defaults, and saves them as a regular file.
            # Not opened here while it is the FIFO: that would block the test.
            state = self.dir.file("state.txt")
            harness.wait_for(lambda: stat.S_ISREG(os.lstat(state).st_mode)
                             and self.dir.line("state.txt", 1) == "36, 156, 242, 255",
                             what="the default state saved")
            p.click(*slot_centre(0), button=3)
            harness.wait_for(lambda: self.dir.line("palette.txt", 0) == "36, 156, 242, 255",
                             what="the stored slot")
        self.assertTrue(stat.S_ISREG(os.lstat(self.dir.file("state.txt")).st_mode))
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"precious bytes\n")
        for name in ("state.txt.tmp", "palette.txt.tmp"):
            self.assertEqual(os.readlink(self.dir.file(name)), victim)

    def test_dev_zero_state_and_read_only_palette(self):
        os.symlink("/dev/zero", self.dir.file("state.txt"))
        palette = "-\n" + FULL_PALETTE[FULL_PALETTE.index("\n") + 1:]
        self.dir.write("palette.txt", palette)
        os.chmod(self.dir.file("palette.txt"), 0o444)
        state = self.dir.file("state.txt")
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            # Not read here while it is still the link (it never ends).
            harness.wait_for(lambda: not os.path.islink(state)
                             and self.dir.line("state.txt", 1) == "36, 156, 242, 255",
                             what="the default state saved")
            p.click(*slot_centre(0), button=3)
            p.wait_pixel(*slot_centre(0), (36, 156, 242, 255))
            save_sign.wait_sign(p, True)
            save_sign.assert_tooltip_says(
                self, p, "Colors are not being saved: palette.txt is read-only")
        self.assertEqual(self.read("palette.txt"), palette.encode())
        self.assertEqual(stat.S_IMODE(os.stat(self.dir.file("palette.txt")).st_mode), 0o444)

    def test_read_only_state_keeps_its_content_and_mode(self):
        self.dir.write("state.txt", HSL_STATE)
        os.chmod(self.dir.file("state.txt"), 0o444)
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            # The first frame would add the alpha: the write is refused.
            save_sign.wait_sign(p, True)
            save_sign.assert_tooltip_says(self, p, "Colors are not being saved: state.txt is read-only")
        self.assertEqual(self.read("state.txt"), HSL_STATE.encode())
        self.assertEqual(stat.S_IMODE(os.stat(self.dir.file("state.txt")).st_mode), 0o444)

    @unittest.skipUnless(save_sign.CAN_RUN_AS_NOBODY, "needs root to run as another user")
    def test_unreadable_palette_is_set_aside_not_replaced(self):
        # Left by a run with sudo: root's, mode 0600, in the user's own folder.
        os.chmod(self.dir.path, 0o755)
        os.chown(self.dir.path, save_sign.NOBODY_UID, save_sign.NOBODY_UID)
        self.dir.write("palette.txt", FULL_PALETTE)
        os.chmod(self.dir.file("palette.txt"), 0o600)
        with harness.XServer() as x, harness.Program(x, self.dir, wrap=save_sign.NOBODY) as p:
            save_sign.wait_sign(p, True)
            p.wait_pixel(*slot_centre(0), (44, 44, 41, 255))  # shown empty
            p.click(*slot_centre(3), button=3)
            harness.wait_for(lambda: os.path.exists(self.dir.file("palette.txt.bad")),
                             what="the unreadable palette set aside")
            harness.wait_for(lambda: self.dir.line("palette.txt", 3) == "36, 156, 242, 255",
                             what="the stored slot")
            save_sign.wait_sign(p, True)
            save_sign.assert_tooltip_says(
                self, p, "palette.txt could not be read and was kept as palette.txt.bad")
        self.assertEqual(self.read("palette.txt.bad"), FULL_PALETTE.encode())


if __name__ == "__main__":
    unittest.main(verbosity=2)
