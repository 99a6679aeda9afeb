"""The self-test run through the real executable on a private X server."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LINE_TRUE = b"smoke test ok: 5 screenshots, system font: true\n"
LINE_FALSE = b"smoke test ok: 5 screenshots, system font: false\n"
SHOTS = ["CMYK.png", "LAB.png", "MUNSELL.png", "RGBA.png", "YUV.png"]
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def can_unshare_mounts():
    if not shutil.which("unshare"):
        return False
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    return probe.returncode == 0


def run_selftest(xserver, program, smoke_dir, wrap=None, timeout=120, args_after=()):
    env = xserver.env({"ORL_SMOKE_DIR": smoke_dir})
    env.pop("WINDIR", None)
    cmd = [program.exe, *args_after]
    if wrap:
        cmd = wrap + cmd
    return subprocess.run(cmd, env=env, capture_output=True, timeout=timeout, cwd=program.path)


class SelfTestRun(unittest.TestCase):
    def setUp(self):
        self.program = harness.ProgramDir()
        self.shots = tempfile.mkdtemp(prefix="zedudoz-shots-")

    def tearDown(self):
        self.program.cleanup()
        shutil.rmtree(self.shots, ignore_errors=True)

    def test_saves_five_screenshots_and_prints_the_line(self):
        with harness.XServer() as x:
            result = run_selftest(x, self.program, self.shots)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertEqual(result.stdout, LINE_TRUE)
        self.assertEqual(sorted(os.listdir(self.shots)), SHOTS)
        for name in SHOTS:
            path = os.path.join(self.shots, name)
            self.assertEqual(harness.png_size(path), (520, 330), name)
        width, height, rows = harness.read_png(os.path.join(self.shots, "RGBA.png"))
        # Header background left of the title, and under the window buttons.
        self.assertTrue(harness.near(harness.pixel(rows, 3, 3), (30, 30, 28, 255)))
        self.assertTrue(harness.near(harness.pixel(rows, 300, 28), (30, 30, 28, 255)))
        # The title is light text on the dark header, starting at x = 32.
        bright = [x for y in range(8, 25) for x in range(30, 200)
                  if min(harness.pixel(rows, x, y)[:3]) > 180]
        self.assertGreater(len(bright), 40)
        self.assertGreaterEqual(min(bright), 31)
        # The header's bottom line is lighter than the background.
        line = harness.pixel(rows, 100, 32)
        self.assertTrue(40 <= line[0] <= 60, line)

    def run_with_fonts(self, fonts):
        """The self-test in a mount namespace whose only fonts are `fonts`
        (file names in DejaVu's folder), put where Arch and Fedora keep
        theirs; fontconfig's caches are private to the run too."""
        staged = tempfile.mkdtemp(prefix="zedudoz-fonts-")
        self.addCleanup(shutil.rmtree, staged, True)
        for name in fonts:
            shutil.copy(os.path.join(FONT_DIR, name), staged)
        script = ('for d in /usr/share/fonts /usr/local/share/fonts /var/cache/fontconfig; do '
                  '[ -d "$d" ] && { mount -t tmpfs none "$d" || exit 1; }; done; '
                  'mkdir /usr/share/fonts/TTF && cp "$1"/* /usr/share/fonts/TTF/ 2>/dev/null; '
                  'exec "$0"')
        with harness.XServer() as x:
            env_home = tempfile.mkdtemp(prefix="zedudoz-fonts-home-")
            self.addCleanup(shutil.rmtree, env_home, True)
            result = run_selftest(x, self.program, self.shots,
                                  wrap=["env", f"HOME={env_home}", f"XDG_CACHE_HOME={env_home}/cache",
                                        f"XDG_DATA_HOME={env_home}/data",
                                        "unshare", "-m", "sh", "-c", script],
                                  args_after=[staged])
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertEqual(sorted(os.listdir(self.shots)), SHOTS)
        return result.stdout

    @unittest.skipUnless(can_unshare_mounts(), "needs a private mount namespace")
    def test_without_any_font_the_line_ends_in_false(self):
        self.assertEqual(self.run_with_fonts([]), LINE_FALSE)

    @unittest.skipUnless(can_unshare_mounts(), "needs a private mount namespace")
    def test_fontconfig_finds_dejavu_outside_debians_folder(self):
        self.assertEqual(self.run_with_fonts(["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]), LINE_TRUE)


class SelfTestFailures(unittest.TestCase):
    def setUp(self):
        self.program = harness.ProgramDir()
        self.tmp = tempfile.mkdtemp(prefix="zedudoz-fail-")

    def tearDown(self):
        self.program.cleanup()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def assert_failed_cleanly(self, result):
        self.assertGreater(result.returncode, 0, "must fail with a status, not a signal")
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"screenshot", result.stderr)

    def test_missing_directory(self):
        with harness.XServer() as x:
            result = run_selftest(x, self.program, os.path.join(self.tmp, "missing"))
        self.assert_failed_cleanly(result)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "missing")))

    def test_directory_is_a_file(self):
        path = os.path.join(self.tmp, "plain-file")
        with open(path, "w") as f:
            f.write("x")
        with harness.XServer() as x:
            result = run_selftest(x, self.program, path)
        self.assert_failed_cleanly(result)

    @unittest.skipUnless(can_unshare_mounts(), "needs a private mount namespace")
    def test_read_only_directory(self):
        ro = os.path.join(self.tmp, "ro")
        os.mkdir(ro)
        script = f"mount -t tmpfs -o ro none {ro} && exec \"$0\""
        with harness.XServer() as x:
            result = run_selftest(x, self.program, ro, wrap=["unshare", "-m", "sh", "-c", script])
        self.assert_failed_cleanly(result)

    def test_no_display(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["ORL_SMOKE_DIR"] = self.tmp
        result = subprocess.run([self.program.exe], env=env, capture_output=True, timeout=60)
        self.assertGreater(result.returncode, 0)
        self.assertEqual(result.stdout, b"")
        message = result.stderr.decode(errors="replace").strip()
        self.assertTrue(message.startswith("zedudoz:"), message)
        self.assertEqual(len(message.splitlines()), 1, message)


if __name__ == "__main__":
    unittest.main(verbosity=2)
