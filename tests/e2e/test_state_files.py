"""The state and palette files beside the real executable on a private X
server: what the first frames read, write and leave alone."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

HSL_STATE = "HSL\n255, 128, 0\n1\n0\n"
DEFAULT_STATE = "RGBA\n36, 156, 242, 255\n0\n0\n"


def can_unshare_mounts():
    if not shutil.which("unshare"):
        return False
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    return probe.returncode == 0


class RunningProgram:
    """The program started normally (no self-test) in its own directory."""

    def __init__(self, xserver, program):
        env = xserver.env()
        env.pop("ORL_SMOKE_DIR", None)
        # A file, not a pipe: a chatty program must never block on a full pipe.
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([program.exe], env=env, cwd=program.path,
                                     stdout=subprocess.DEVNULL, stderr=self.log)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        harness.stop_process(self.proc)
        self.log.close()

    def alive(self):
        if self.proc.poll() is not None:
            self.log.seek(0)
            raise AssertionError(f"the program ended with {self.proc.returncode}: "
                                 f"{self.log.read().decode(errors='replace')}")
        return True


class StateFiles(unittest.TestCase):
    def setUp(self):
        self.program = harness.ProgramDir()

    def tearDown(self):
        self.program.cleanup()

    def run_until_state_line(self, expected):
        with harness.XServer() as x, RunningProgram(x, self.program) as running:
            harness.wait_for(lambda: running.alive() and self.program.line("state.txt", 1) == expected,
                             what=f"state.txt line 2 to read {expected!r}")
            running.alive()

    def test_first_frame_adds_the_alpha_and_changes_nothing_else(self):
        self.program.write("state.txt", HSL_STATE)
        self.run_until_state_line("255, 128, 0, 255")
        self.assertEqual(self.program.read("state.txt"), "HSL\n255, 128, 0, 255\n1\n0\n")
        # No palette change happened, so no palette file was made, and no
        # temporary file is left behind.
        self.assertEqual(sorted(os.listdir(self.program.path)), ["state.txt", "zedudoz"])

    def test_windows_line_endings_load_the_same(self):
        self.program.write("state.txt", HSL_STATE.replace("\n", "\r\n"))
        self.run_until_state_line("255, 128, 0, 255")
        self.assertEqual(self.program.read("state.txt"), "HSL\n255, 128, 0, 255\n1\n0\n")

    def test_invalid_state_file_is_replaced_by_the_defaults(self):
        cases = {
            "lower-case name": "hsl\n255, 128, 0\n1\n0\n",
            "bad color line": "HSL\n255, 128, 0,\n1\n0\n",
            "empty": "",
        }
        for name, text in cases.items():
            with self.subTest(name):
                self.program.write("state.txt", text)
                self.run_until_state_line("36, 156, 242, 255")
                self.assertEqual(self.program.read("state.txt"), DEFAULT_STATE)

    def test_without_files_the_state_goes_to_the_per_user_folder(self):
        shutil.rmtree(harness.USER_STATE_DIR, ignore_errors=True)
        path = os.path.join(harness.USER_STATE_DIR, "state.txt")

        def state_line():
            try:
                with open(path, encoding="utf-8") as f:
                    return f.read().split("\n")[1]
            except (OSError, IndexError):
                return None
        with harness.XServer() as x, RunningProgram(x, self.program) as running:
            harness.wait_for(lambda: running.alive() and state_line() == "36, 156, 242, 255",
                             what="the per-user state.txt")
        with open(path, encoding="utf-8") as f:
            self.assertEqual(f.read(), DEFAULT_STATE)
        self.assertEqual(os.stat(harness.USER_STATE_DIR).st_mode & 0o777, 0o700)
        self.assertEqual(os.listdir(self.program.path), ["zedudoz"])

    def test_palette_file_is_only_read(self):
        palette = "".join(f"{k % 256}, {k // 2}, 7, 255\n" if k % 3 else "-\n" for k in range(150))
        self.program.write("palette.txt", palette)
        self.program.write("state.txt", HSL_STATE)
        path = self.program.file("palette.txt")
        before = os.stat(path)
        self.run_until_state_line("255, 128, 0, 255")
        after = os.stat(path)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), palette.encode())
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        self.assertFalse(os.path.exists(path + ".tmp"))


    @unittest.skipUnless(can_unshare_mounts(), "needs a private mount namespace")
    def test_read_only_directory_changes_nothing_and_breaks_nothing(self):
        # The self-test switches formats, so it tries to write the state file
        # several times before it ends; the directory is mounted read-only.
        self.program.write("state.txt", HSL_STATE)
        self.program.write("palette.txt", "1, 2, 3, 4\n")
        shots = tempfile.mkdtemp(prefix="zedudoz-shots-")
        try:
            script = ('mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec "$0"')
            with harness.XServer() as x:
                env = x.env({"ORL_SMOKE_DIR": shots})
                result = subprocess.run(
                    ["unshare", "-m", "sh", "-c", script, self.program.exe, self.program.path],
                    env=env, cwd=self.program.path, capture_output=True, timeout=120)
        finally:
            shutil.rmtree(shots, ignore_errors=True)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertTrue(result.stdout.startswith(b"smoke test ok: 5 screenshots"), result.stdout)
        self.assertEqual(self.program.read("state.txt"), HSL_STATE)
        self.assertEqual(self.program.read("palette.txt"), "1, 2, 3, 4\n")
        self.assertEqual(sorted(os.listdir(self.program.path)), ["palette.txt", "state.txt", "zedudoz"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
