"""The header's two toggles flip their options, which the state file keeps."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

DIM_TOGGLE = (340, 16)
ON_TOP_TOGGLE = (380, 16)


class HeaderToggles(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")

    def tearDown(self):
        self.dir.cleanup()

    def options(self):
        try:
            return tuple(self.dir.read("state.txt").split("\n")[2:4])
        except OSError:
            return None

    def wait_options(self, expected):
        harness.wait_for(lambda: self.options() == expected, what=f"on-top and dim to be {expected}")

    def test_toggles_flip_and_flip_back(self):
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(3, 3, (30, 30, 28, 255), content=False)
            p.click(*ON_TOP_TOGGLE, content=False)
            self.wait_options(("1", "0"))
            p.click(*DIM_TOGGLE, content=False)
            self.wait_options(("1", "1"))
            p.click(*ON_TOP_TOGGLE, content=False)
            self.wait_options(("0", "1"))
            p.click(*DIM_TOGGLE, content=False)
            self.wait_options(("0", "0"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
