"""Where the state lives, through the real executable: an installed copy run
by an ordinary user keeps it in the per-user folder, a portable copy beside
itself, and the self-test leaves the per-user state alone."""

import hashlib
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
SHOTS = ["CMYK.png", "LAB.png", "MUNSELL.png", "RGBA.png", "YUV.png"]


def slot_centre(index):
    return 314 + SLOT_PITCH * index + 10, 225


def tree_digest(path):
    """Names, bytes and modification times of everything under path."""
    digest = hashlib.sha256()
    for folder, dirs, files in sorted(os.walk(path)):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(folder, name)
            digest.update(full.encode())
            digest.update(str(os.stat(full).st_mtime_ns).encode())
            with open(full, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


class StateFolders(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="zf-")
        self.addCleanup(shutil.rmtree, self.base, True)
        os.chmod(self.base, 0o755)

    @unittest.skipUnless(save_sign.CAN_RUN_AS_NOBODY, "needs root to run as another user")
    def test_installed_copy_run_by_a_user_saves_in_the_per_user_folder(self):
        # A prefix owned by root, as an installation is.
        prefix = harness.ProgramDir()
        self.addCleanup(prefix.cleanup)
        os.chmod(prefix.path, 0o755)
        home = os.path.join(self.base, "home")
        os.mkdir(home)
        os.chown(home, save_sign.NOBODY_UID, save_sign.NOBODY_UID)
        env = {"HOME": home}
        env_unset = {"XDG_CONFIG_HOME": ""}
        palette = os.path.join(home, ".config", "zedudoz", "palette.txt")
        with harness.XServer() as x:
            with harness.Program(x, prefix, {**env, **env_unset}, wrap=save_sign.NOBODY) as p:
                p.click(*slot_centre(2), button=3)
                harness.wait_for(lambda: os.path.exists(palette), what="the per-user palette")
                with open(palette) as f:
                    self.assertEqual(f.read().split("\n")[2], "36, 156, 242, 255")
            with harness.Program(x, prefix, {**env, **env_unset}, wrap=save_sign.NOBODY) as p:
                p.move(200, 290)
                p.wait_pixel(*slot_centre(2), (36, 156, 242, 255))
                save_sign.wait_sign(p, False)
        self.assertEqual(os.listdir(prefix.path), ["zedudoz"])
        self.assertEqual(os.stat(os.path.dirname(palette)).st_uid, save_sign.NOBODY_UID)

    def test_portable_copy_keeps_using_its_own_folder(self):
        portable = harness.ProgramDir()
        self.addCleanup(portable.cleanup)
        portable.write("state.txt", "HSL\n255, 128, 0\n0\n0\n")
        user_dir = os.path.join(self.base, "config")
        with harness.XServer() as x, harness.Program(x, portable, {"XDG_CONFIG_HOME": user_dir}) as p:
            p.click(*slot_centre(0), button=3)
            harness.wait_for(lambda: portable.line("palette.txt", 0) == "255, 128, 0, 255",
                             what="the palette beside the executable")
        self.assertEqual(portable.line("state.txt", 1), "255, 128, 0, 255")
        self.assertFalse(os.path.exists(user_dir))

    def test_self_test_leaves_the_per_user_state_untouched(self):
        user_dir = os.path.join(self.base, "config", "zedudoz")
        os.makedirs(user_dir)
        with open(os.path.join(user_dir, "state.txt"), "w") as f:
            f.write("HSL\n10, 20, 30, 255\n0\n0\n")
        with open(os.path.join(user_dir, "palette.txt"), "w") as f:
            f.write("1, 2, 3, 255\n" + "-\n" * 99)
        before = tree_digest(os.path.dirname(user_dir))
        build = harness.ProgramDir()  # a build folder: no state files beside the program
        self.addCleanup(build.cleanup)
        shots = os.path.join(self.base, "shots")
        os.mkdir(shots)
        with harness.XServer() as x:
            env = x.env({"ORL_SMOKE_DIR": shots, "XDG_CONFIG_HOME": os.path.dirname(user_dir)})
            result = subprocess.run([build.exe], env=env, cwd=build.path, capture_output=True,
                                    timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertEqual(result.stdout, b"smoke test ok: 5 screenshots, system font: true\n")
        self.assertEqual(sorted(os.listdir(shots)), SHOTS)
        self.assertEqual(tree_digest(os.path.dirname(user_dir)), before)
        self.assertEqual(os.listdir(build.path), ["zedudoz"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
