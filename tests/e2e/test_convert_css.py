"""`zedudoz convert` reading CSS Color 4 texts, checked against culori (a
test-only reference installed by scripts/css_reference.sh): every syntax,
percent and number forms, `none`, `/ alpha`, named colors and malformed
texts, compared to the digits of the value texts. Then the --css forms read
back by culori, --to and standard-input mode."""

import decimal
import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

REFERENCE_DIR = os.environ.get("ZED_CSS_REFERENCE", "")

VALID = [
    # hex and named colors
    "#f00", "#F008", "#249cf2", "#249CF280", "rebeccapurple", "PapayaWhip", "grey",
    "transparent",
    # rgb(): numbers, percentages, legacy commas, alpha forms, none, clamping
    "rgb(36 156 242)", "rgb(36, 156, 242)", "rgba(36, 156, 242, 0.5)", "rgb(14% 61% 95%)",
    "rgb(14%, 61%, 95%, 25%)", "rgb(36 156 242 / 50%)", "rgba(36 156 242 / .25)",
    "rgb(36 none 242)", "rgb(300 -20 128)", "rgb(36.6 156.4 241.5)", "rgb(1e2 5e1 +50)",
    "RGB(36 156 242 / 0)", "rgb(36 156 242",
    # hsl() and hwb(): angles in every unit, numbers for percentages
    "hsl(120deg 50% 25%)", "hsl(120, 50%, 25%)", "hsla(120, 50%, 25%, 0.3)",
    "hsl(0.5turn 60% 40%)", "hsl(3.1rad 60 40)", "hsl(200grad 60% 40% / 0.5)",
    "hsl(-60 100% 50%)", "hsl(none 50% 50%)", "hsl(480 80% 60%)",
    "hwb(200 0% 0%)", "hwb(194 10% 20% / .5)", "hwb(30deg 60% 60%)", "hwb(90 10 20)",
    # lab() and lch(): D50, percentages of 125 and 150
    "lab(29.2345% 39.3825 20.0664)", "lab(52.2345 40.1645 59.9971)",
    "lab(60.2345 -5.3654 58.956 / 0.5)", "lab(50% 32% -20%)", "lab(none 20 30)",
    "lch(52.2345% 72.2 56.2)", "lch(29.2345 44.2 27)", "lch(62.2345 59.2 126.2 / 50%)",
    "lch(50 30% 40deg)",
    # oklab() and oklch(): percentages of 1 and 0.4
    "oklab(40.1% 0.1143 0.045)", "oklab(0.59686 0.1009 0.1192)",
    "oklab(0.65125 -0.0320 0.1274 / 0.5)", "oklab(60% 25% -25%)",
    "oklch(40.1% 0.123 21.57)", "oklch(0.59686 0.15619 49.7694)",
    "oklch(0.65125 0.13138 104.097 / 50%)", "oklch(0.7 40% 0.25turn)",
    # color()
    "color(srgb 0.5 0.25 0.75)", "color(srgb 50% 25% 75% / 0.5)", "color(srgb none 0.5 1)",
    "color(xyz-d65 0.2 0.3 0.4)", "color(xyz 0.25 0.2 0.1)", "color(xyz-d50 0.3 0.2 0.1)",
    "color(srgb-linear 0.2 0.5 0.8)",
    # beyond sRGB: clipped per channel
    "oklch(0.7 0.3 150)", "lab(50 100 -100)",
]

MALFORMED = [
    "rgb(1 2)", "rgb(1, 2 3)", "rgb(10%, 20, 30%)", "rgb(none, 0, 0)", "rgb(1 2 3 4)",
    "rgb(1 2 3 /)", "rgb(1 2 3 / 0.5 0.5)", "hsl(120, 50, 25)", "hsl(120% 50% 25%)",
    "hsl(120px 50% 25%)", "hwb(120, 10%, 20%)", "lab(50, 20, 30)", "oklch(0.5 0.1)",
    "color(srgb 1 0)", "color(0.5 0.5 0.5)", "color(rainbow 1 0 0)", "#12345", "#ggg",
    "rgb(1 2 3))", "rgb(1 2 3) x", "rgb (1 2 3)", "notacolor", "",
]

LINES = ["RGBA", "HEX-LABEL", "HSL", "HSB", "HWB", "OKLCH", "LAB", "XYZ"]


def reference(texts):
    """culori's reading of each text (None when it is not a color)."""
    modules = os.path.join(REFERENCE_DIR, "node_modules")
    if not os.path.isdir(os.path.join(modules, "culori")):
        raise AssertionError(f"culori is not installed in {REFERENCE_DIR!r}: run "
                             "scripts/css_reference.sh (scripts/test.sh does)")
    script = os.path.join(harness.SOURCE_DIR, "tests", "css", "reference.mjs")
    # CSS is case-insensitive here; culori reads function names in lower case only.
    texts = [text.lower() for text in texts]
    result = subprocess.run(["node", script], input=json.dumps(texts).encode(),
                            capture_output=True, timeout=120,
                            env=dict(os.environ, ZED_CSS_REFERENCE=REFERENCE_DIR))
    if result.returncode != 0:
        raise AssertionError(result.stderr.decode(errors="replace"))
    return json.loads(result.stdout)


def to_byte(x):
    return int(decimal.Decimal(min(max(x, 0.0), 1.0) * 255).quantize(
        0, rounding=decimal.ROUND_HALF_UP))


def expected_numbers(line, ref):
    """The numbers of one output line as culori computes them; None for a hue
    without chroma, which has no meaning (both sides give some angle)."""
    if line == "RGBA":
        return [to_byte(ref["r"]), to_byte(ref["g"]), to_byte(ref["b"]), to_byte(ref["alpha"])]

    def hue(space, chroma):
        return space.get("h", 0) if chroma > 1e-4 else None
    if line in ("HSL", "HSB", "HWB"):
        space = ref[{"HSL": "hsl", "HSB": "hsv", "HWB": "hwb"}[line]]
        first, second = {"HSL": "sl", "HSB": "sv", "HWB": "wb"}[line]
        chroma = max(ref["r"], ref["g"], ref["b"]) - min(ref["r"], ref["g"], ref["b"])
        return [hue(space, chroma), space[first] * 100, space[second] * 100]
    if line == "OKLCH":
        oklch = ref["oklch"]
        return [oklch["l"], oklch["c"], hue(oklch, oklch["c"])]
    if line == "LAB":
        lab = ref["lab65"]
        return [lab["l"], lab["a"], lab["b"]]
    if line == "XYZ":
        xyz = ref["xyz65"]
        return [xyz["x"], xyz["y"], xyz["z"]]
    raise KeyError(line)


def hex_label(ref):
    r, g, b, a = expected_numbers("RGBA", ref)
    return "#%02X%02X%02X" % (r, g, b) + ("" if a == 255 else "%02X" % a)


def decimals_of(text):
    return len(text.split(".")[1]) if "." in text else 0


class CssColors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = harness.ProgramDir()

    @classmethod
    def tearDownClass(cls):
        cls.program.cleanup()

    def run_exe(self, *args, stdin=b""):
        return self.program.run_command("convert", *args, stdin=stdin)

    def assert_digits(self, text, printed, expected, line):
        """Each printed number is the expected value to the printed digits
        (a value within a thousandth of a digit of a rounding boundary may
        round either way: the program computes some steps in 32-bit floats).
        LAB's white point and matrix constants are not quite culori's, which
        moves its values by up to a hundredth."""
        numbers = re.findall(r"-?\d+(?:\.\d+)?", printed)
        self.assertEqual(len(numbers), len(expected), (text, line, printed))
        for number, want in zip(numbers, expected):
            if want is None:
                continue
            unit = 10.0 ** -decimals_of(number)
            slack = 0.501 * unit + (0.01 if line == "LAB" else 0.0)
            self.assertLessEqual(abs(float(number) - want), slack,
                                 f"{text}: {line} {printed}, expected {expected}")

    def test_every_syntax_against_culori(self):
        refs = reference(VALID)
        for text, ref in zip(VALID, refs):
            self.assertIsNotNone(ref, f"the reference reads {text!r}")
        args = [arg for line in LINES for arg in ("--to", line)]
        result = self.run_exe(*args, stdin="\n".join(VALID).encode() + b"\n")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        blocks = result.stdout.decode("ascii").split("\n\n")
        self.assertEqual(len(blocks), len(VALID))
        for text, ref, block in zip(VALID, refs, blocks):
            fields = dict(row.split("\t") for row in block.strip("\n").split("\n"))
            self.assertEqual(list(fields), LINES, text)
            self.assertEqual(fields["HEX-LABEL"], hex_label(ref), text)
            for line in LINES:
                if line != "HEX-LABEL":
                    self.assert_digits(text, fields[line], expected_numbers(line, ref), line)

    def test_malformed_texts_fail(self):
        for text, ref in zip(MALFORMED, reference(MALFORMED)):
            self.assertIsNone(ref, f"the reference rejects {text!r}")
            result = self.run_exe("--to", "HEX", text)
            self.assertEqual(result.returncode, 2, text)
            self.assertEqual(result.stdout, b"", text)
            self.assertTrue(result.stderr.startswith(b"zedudoz: cannot read '"), text)

    def test_css_forms_read_back_to_the_same_color(self):
        colors = ["rgb(36 156 242)", "#ff800080", "oklch(0.45 0.12 300 / 25%)",
                  "lab(70 -40 30)", "hsl(10 90% 20%)", "black"]
        result = self.run_exe("--css", stdin="\n".join(colors).encode())
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        blocks = [dict(row.split("\t") for row in block.split("\n"))
                  for block in result.stdout.decode().strip("\n").split("\n\n")]
        self.assertEqual(list(blocks[0]), ["RGBA", "HEX", "HSL", "HSLA", "HWB", "OKLCH", "LAB",
                                           "XYZ"])
        self.assertEqual(blocks[0]["RGBA"], "rgb(36 156 242)")
        self.assertEqual(blocks[1]["RGBA"], "rgb(255 128 0 / 0.502)")
        self.assertEqual(blocks[2]["OKLCH"], "oklch(0.45 0.12 300 / 0.25)")
        self.assertEqual(blocks[5]["RGBA"], "rgb(0 0 0)")
        forms = [form for block in blocks for form in block.values()]
        originals = reference([color for color, block in zip(colors, blocks) for _ in block])
        for form, back, original in zip(forms, reference(forms), originals):
            self.assertIsNotNone(back, form)
            for channel in "rgb":
                # The forms carry two or three decimals: well within a byte.
                self.assertAlmostEqual(back[channel], original[channel], delta=0.5 / 255,
                                       msg=form)
            self.assertAlmostEqual(back["alpha"], original["alpha"], delta=0.5 / 255, msg=form)

    def test_to_and_standard_input(self):
        result = self.run_exe("--to", "hex", "hsl(120 50% 25%)")
        self.assertEqual((result.returncode, result.stdout), (0, b"#206020\n"))
        result = self.run_exe("--to", "HEX", "--to", "rgba", "-",
                              stdin=b"red\r\n\n  \nnot a color\n#00f8\n")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"HEX\t#FF0000\nRGBA\t255, 0, 0, 255\n\n"
                                        b"HEX\t#0000FF\nRGBA\t0, 0, 255, 136\n")
        self.assertEqual(result.stderr, b"zedudoz: cannot read 'not a color' as CSS or RGBA\n")
        result = self.run_exe("--to", "hex", stdin=b"#123\nrgb(1 2 3)\n")
        self.assertEqual((result.returncode, result.stdout), (0, b"#112233\n#010203\n"))
        self.assertEqual(self.run_exe().returncode, 0, "no input, nothing to convert")
        # --format keeps the reading of the value field; CSS needs no name.
        result = self.run_exe("--format", "rgba", "--to", "hex-label", "rgba(255, 0, 0, 128)")
        self.assertEqual(result.stdout, b"#FF000080\n")
        result = self.run_exe("--to", "hex-label", "rgba(255, 0, 0, 128)")
        self.assertEqual(result.stdout, b"#FF0000\n")
        # A missing alpha reads as 0, like every other missing component.
        result = self.run_exe("--to", "hex-label", "rgb(36 156 242 / none)")
        self.assertEqual(result.stdout, b"#249CF200\n")
        for args in (["--css", "--to", "cmyk", "red"], ["--to", "rgbx", "red"], ["--to"]):
            result = self.run_exe(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(b"usage: zedudoz", result.stderr, args)


if __name__ == "__main__":
    unittest.main(verbosity=2)
