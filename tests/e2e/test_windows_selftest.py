"""The cross-built Windows executable's self-test under Wine on Xvfb."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

WINDOWS_EXE = os.environ.get("ZED_WINDOWS_EXE", "")


@unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
class WindowsSelfTest(unittest.TestCase):
    def run_selftest(self, renderer=None):
        self.assertTrue(os.path.isfile(WINDOWS_EXE), WINDOWS_EXE)
        script = os.path.join(harness.SOURCE_DIR, "scripts", "wine_selftest.sh")
        env = dict(os.environ)
        env.pop("ZED_RENDERER", None)
        if renderer:
            env["ZED_RENDERER"] = renderer
        result = subprocess.run([script, WINDOWS_EXE], capture_output=True, timeout=900, env=env)
        sys.stdout.write(result.stdout.decode(errors="replace"))
        sys.stderr.write(result.stderr.decode(errors="replace"))
        self.assertEqual(result.returncode, 0)

    def test_selftest_under_wine(self):
        self.run_selftest()

    # The renderer Windows falls back to when it cannot make a usable GL
    # context (a remote session with only GDI's GL 1.1).
    def test_selftest_under_wine_on_the_software_renderer(self):
        self.run_selftest("software")


if __name__ == "__main__":
    unittest.main(verbosity=2)
