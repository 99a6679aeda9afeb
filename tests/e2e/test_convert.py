"""The headless converter through the real executable: output lines, exit
statuses and standard error. No display is set, so a window cannot open."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

NAMES = ["RGBA", "HEX", "HSL", "HSLA", "HSB", "CMYK", "HWB", "OKLCH", "LAB", "GRAY",
         "YUV", "YPBPR", "XYZ", "XYY", "MUNSELL", "HEX-LABEL"]


class Converter(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = harness.ProgramDir()

    @classmethod
    def tearDownClass(cls):
        cls.program.cleanup()

    def run_exe(self, *args):
        return self.program.run_command(*args)

    def converted(self, *args):
        result = self.run_exe("convert", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        lines = result.stdout.decode("ascii").split("\n")
        self.assertEqual(lines[-1], "", "output ends with a newline")
        fields = [line.split("\t") for line in lines[:-1]]
        self.assertEqual([f[0] for f in fields], NAMES)
        self.assertTrue(all(len(f) == 2 for f in fields), fields)
        return dict(fields)

    def assert_cannot_read(self, args, text, name):
        result = self.run_exe("convert", *args)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"zedudoz: cannot read '" + text + b"' as " + name + b"\n")

    def assert_bad_usage(self, *args):
        result = self.run_exe(*args)
        self.assertEqual(result.returncode, 2, args)
        self.assertEqual(result.stdout, b"", args)
        self.assertIn(b"usage: zedudoz", result.stderr, args)
        self.assertLess(len(result.stderr.splitlines()), 12, "the usage is short")

    def test_every_format_of_a_half_transparent_orange(self):
        out = self.converted("255, 128, 0, 128")
        self.assertEqual(out["RGBA"], "255, 128, 0, 128")
        self.assertEqual(out["HEX"], "#FF8000")
        self.assertEqual(out["HSLA"], "30.12, 100.00%, 50.00%, 0.50")
        self.assertEqual(out["CMYK"], "0.00%, 49.80%, 100.00%, 0.00%")
        self.assertEqual(out["GRAY"], "146")
        self.assertEqual(out["HEX-LABEL"], "#FF800080")

    def test_format_names_in_any_case(self):
        out = self.converted("--format", "hsl", "hsl(120, 50%, 25%)")
        self.assertEqual(out["RGBA"], "32, 96, 32, 255")
        self.assertEqual(out["HEX-LABEL"], "#206020")
        self.assertEqual(self.converted("--format=Hex", "f80")["RGBA"], "255, 136, 0, 255")
        # A leading "#" reads hex in any format; a negative number is a TEXT.
        self.assertEqual(self.converted("--format", "LAB", "#FF880080")["HEX-LABEL"], "#FF880080")
        self.assertEqual(self.converted("--format", "gray", "-5")["RGBA"], "0, 0, 0, 255")
        self.assertEqual(self.converted("--", "--1, 2, 3, 4")["RGBA"], "2, 3, 4, 255")

    def test_starts_from_the_default_color(self):
        # Three numbers set no alpha, so the default's full alpha stays.
        self.assertEqual(self.converted("1, 2, 3")["HEX-LABEL"], "#010203")
        self.assertEqual(self.converted("--format", "cmyk", "0, 0, 0, 0, 0.5")["RGBA"],
                         "255, 255, 255, 255")

    def test_texts_that_cannot_be_read(self):
        self.assert_cannot_read(["255,128"], b"255,128", b"CSS or RGBA")
        self.assert_cannot_read(["--format", "xyy", "0.3, 0, 0.5"], b"0.3, 0, 0.5", b"XYY")
        self.assert_cannot_read(["--format", "hsl", b"120\xc2\xb0, 50%, 25%"],
                                b"120\xc2\xb0, 50%, 25%", b"HSL")
        self.assert_cannot_read([""], b"", b"CSS or RGBA")

    def test_any_bytes_fail_cleanly(self):
        for text in [b"\xff\xfe\x80", b"\x01\x02\x1b[31m", b"1" * 100000, b"#" * 100000,
                     b"(" * 5000 + b"1, 2, 3", b"1, 2, 3" + b")" * 5000 + b"x"]:
            result = self.run_exe("convert", "--format", "hsla", text)
            self.assertEqual(result.returncode, 2, text[:20])
            self.assertEqual(result.stdout, b"")
            self.assertTrue(result.stderr.startswith(b"zedudoz: cannot read '"))

    def test_bad_usage(self):
        self.assert_bad_usage("convert", "--format", "rgb", "1, 2, 3")
        self.assert_bad_usage("convert", "--format")
        self.assert_bad_usage("convert", "--frobnicate", "1, 2, 3")
        self.assert_bad_usage("convert", "1, 2, 3", "4, 5, 6")
        self.assert_bad_usage("convrt", "1, 2, 3")
        self.assert_bad_usage("--verbose")

    def test_help_and_version(self):
        result = self.run_exe("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, b"v1.0.1-orchid-edition\n", b""))
        result = self.run_exe("--help")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        self.assertIn(b"zedudoz convert [--format NAME] [--to NAME]... [--css] [TEXT | -]",
                      result.stdout)
        self.assertIn(b" ".join(name.encode() for name in NAMES[:-1]), result.stdout)
        # The folder in use: the per-user one, until the copy holds a state file.
        self.assertIn(f"kept in {harness.USER_STATE_DIR}\n".encode(), result.stdout)
        self.program.write("state.txt", "")
        try:
            result = self.run_exe("--help")
        finally:
            os.remove(self.program.file("state.txt"))
        self.assertIn(f"kept in {self.program.path} (a portable copy".encode(), result.stdout)

    def test_leaves_no_files(self):
        self.converted("1, 2, 3")
        self.run_exe("convert", "nothing")
        self.assertEqual(os.listdir(self.program.path), ["zedudoz"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
