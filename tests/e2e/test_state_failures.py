"""Saves that fail, seen as a user sees them: a copy whose folders are both
read-only, and a disk that is full. The program keeps working, keeps the
change in memory, shows the failed-save sign and loses no saved color."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import save_sign  # noqa: E402

SLOT_PITCH = 172 / 7
STATE = "RGBA\n255, 128, 0, 255\n0\n0\n"


def slot_centre(index):
    return 314 + SLOT_PITCH * index + 10, 225


def palette_with(slots):
    lines = ["-"] * 100
    for index, text in slots.items():
        lines[index] = text
    return "\n".join(lines) + "\n"


def can_unshare_mounts():
    return shutil.which("unshare") and subprocess.run(["unshare", "-m", "true"]).returncode == 0


class FailedSaves(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="zs-")
        self.addCleanup(shutil.rmtree, self.base, True)
        os.chmod(self.base, 0o755)
        self.program = harness.ProgramDir()
        self.addCleanup(self.program.cleanup)
        os.chmod(self.program.path, 0o755)

    @unittest.skipUnless(save_sign.CAN_RUN_AS_NOBODY, "needs root to run as another user")
    def test_read_only_folders_show_the_sign_until_a_save_works(self):
        # The copy's folder holds a state file but belongs to root; the
        # per-user folder's parent is not the user's either.
        self.program.write("state.txt", STATE)
        home = os.path.join(self.base, "h")
        config = os.path.join(home, "cfg")
        os.makedirs(config)
        os.chown(home, save_sign.NOBODY_UID, save_sign.NOBODY_UID)
        env = {"HOME": home, "XDG_CONFIG_HOME": config}
        with harness.XServer() as x, harness.Program(x, self.program, env, wrap=save_sign.NOBODY) as p:
            save_sign.wait_sign(p, True)
            save_sign.assert_tooltip_says(
                self, p, "Colors are not being saved: ~/cfg/zedudoz is not writable")
            # Stored in memory all the same.
            p.click(*slot_centre(0), button=3)
            p.wait_pixel(*slot_centre(0), (36, 156, 242, 255))
            save_sign.wait_sign(p, True)

            os.chown(config, save_sign.NOBODY_UID, save_sign.NOBODY_UID)
            p.click(*slot_centre(1), button=3)
            save_sign.wait_sign(p, False)
            palette = os.path.join(config, "zedudoz", "palette.txt")
            harness.wait_for(lambda: os.path.exists(os.path.join(config, "zedudoz", "state.txt")),
                             what="the state file to be saved too")
            with open(palette) as f:
                self.assertEqual(f.read().split("\n")[:3],
                                 ["36, 156, 242, 255", "36, 156, 242, 255", "-"])
        self.assertEqual(self.program.read("state.txt"), STATE)
        self.assertEqual(sorted(os.listdir(self.program.path)), ["state.txt", "zedudoz"])

    @unittest.skipUnless(can_unshare_mounts(), "needs a private mount namespace")
    def test_full_disk_keeps_the_old_palette_and_shows_the_sign(self):
        before = palette_with({k: f"{k}, 7, 7, 255" for k in range(100)})
        folder = self.program.path
        # A tiny file system in the program's own mount namespace, filled up
        # after the two files are in place.
        size_k = os.path.getsize(self.program.exe) // 1024 + 64
        script = (f'mount -t tmpfs -o size={size_k}k none "$1" && cp "$2"/* "$1"/ && '
                  '(dd if=/dev/zero of="$1/filler" bs=1k 2>/dev/null || true) && exec "$1/zedudoz"')
        seed = os.path.join(self.base, "seed")
        os.mkdir(seed)
        shutil.copy2(self.program.exe, seed)
        with open(os.path.join(seed, "palette.txt"), "w") as f:
            f.write(before)
        with open(os.path.join(seed, "state.txt"), "w") as f:
            f.write(STATE)
        wrap = ["unshare", "-m", "sh", "-c", script, "sh", folder, seed]
        # The script starts the copy on the tmpfs (the path the harness adds is not used).
        with harness.XServer() as x, harness.Program(x, self.program, wrap=wrap) as p:
            def inside(name):
                r = subprocess.run(["nsenter", "-t", str(p.proc.pid), "-m", "cat",
                                    os.path.join(folder, name)], capture_output=True, timeout=10)
                return r.stdout.decode()
            save_sign.wait_sign(p, True)
            p.click(*slot_centre(0), button=3)
            p.wait_pixel(*slot_centre(0), (255, 128, 0, 255))
            save_sign.wait_sign(p, True)
            self.assertEqual(inside("palette.txt"), before)
            self.assertEqual(inside("state.txt"), STATE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
