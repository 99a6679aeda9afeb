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
    def test_selftest_under_wine(self):
        self.assertTrue(os.path.isfile(WINDOWS_EXE), WINDOWS_EXE)
        script = os.path.join(harness.SOURCE_DIR, "scripts", "wine_selftest.sh")
        result = subprocess.run([script, WINDOWS_EXE], capture_output=True, timeout=900)
        sys.stdout.write(result.stdout.decode(errors="replace"))
        sys.stderr.write(result.stderr.decode(errors="replace"))
        self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
