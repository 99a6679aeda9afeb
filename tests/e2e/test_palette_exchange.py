"""`zedudoz palette export` and `import` through the real executable: what
palette.txt becomes, the exit statuses and messages, nothing changed on an
error, and a window that sees an imported palette."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SLOT_PITCH = 172 / 7


def palette_with(slots):
    lines = ["-"] * 100
    for index, text in slots.items():
        lines[index] = text
    return "\n".join(lines) + "\n"


class PaletteExchange(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")

    def run_exe(self, *args, stdin=b""):
        return self.dir.run_command("palette", *args, stdin=stdin)

    def slots(self):
        return self.dir.read("palette.txt").split("\n")[:100]

    def test_export_formats_to_stdout_and_file(self):
        self.dir.write("palette.txt", palette_with({0: "255, 0, 0, 255", 5: "0, 0, 255, 128"}))
        result = self.run_exe("export", "--format", "hex")
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, b"#FF0000FF\n#0000FF80\n", b""))
        result = self.run_exe("export")
        self.assertEqual(result.stdout.split(b"\n")[:2], [b"GIMP Palette", b"Name: Zedudoz"])
        self.assertTrue(result.stdout.endswith(b"255   0   0\tslot1\n  0   0 255\tslot6\n"))
        target = self.dir.file("out.json")
        result = self.run_exe("export", "--format=json", target)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, encoding="ascii") as f:
            self.assertIn('{"slot": 6, "hex": "#0000FF80", "rgba": [0, 0, 255, 128]}', f.read())
        result = self.run_exe("export", "--format", "css", "-")
        self.assertIn(b"  --zedudoz-6: #0000ff80;\n", result.stdout)

    def test_import_fills_empty_slots_or_replaces(self):
        self.dir.write("palette.txt", palette_with({0: "1, 1, 1, 255", 1: "2, 2, 2, 255"}))
        self.dir.write("colors.txt", "#ff0000 ; red\n00ff0080\n")
        result = self.run_exe("import", self.dir.file("colors.txt"))
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.slots()[:5], ["1, 1, 1, 255", "2, 2, 2, 255", "255, 0, 0, 255",
                                            "0, 255, 0, 128", "-"])

        self.dir.write("poster.gpl", "GIMP Palette\nName: Poster\n#\n 10  20  30\tInk\n")
        result = self.run_exe("import", "--replace", self.dir.file("poster.gpl"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.slots()[:2], ["10, 20, 30, 255", "-"])
        self.assertEqual(self.slots().count("-"), 99)
        self.assertEqual(len(self.dir.read("palette.txt").split("\n")), 101)

    def test_gpl_and_hex_round_trips(self):
        gpl = ("GIMP Palette\nName: Zedudoz\n# 2 colors from the Zedudoz Color Picker palette, "
               "named by slot\n 12  34  56\tslot1\n255 255   0\tslot2\n")
        self.dir.write("in.gpl", gpl)
        self.assertEqual(self.run_exe("import", "--replace", self.dir.file("in.gpl")).returncode, 0)
        self.assertEqual(self.run_exe("export").stdout.decode(), gpl)
        self.dir.write("in.hex", "#0C223880\n#FFFF00FF\n")
        self.assertEqual(self.run_exe("import", "--replace", self.dir.file("in.hex")).returncode, 0)
        self.assertEqual(self.run_exe("export", "--format", "hex").stdout, b"#0C223880\n#FFFF00FF\n")

    def test_more_than_a_palette_keeps_the_first_hundred(self):
        self.dir.write("palette.txt", palette_with({}))
        self.dir.write("many.txt", "".join("#%02x0000\n" % i for i in range(130)))
        result = self.run_exe("import", self.dir.file("many.txt"))
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"has 130 colors; the first 100 are imported", result.stderr)
        self.assertEqual(self.slots()[0], "0, 0, 0, 255")
        self.assertEqual(self.slots()[99], "99, 0, 0, 255")
        # Full now: nothing more fits, and the file says so.
        result = self.run_exe("import", self.dir.file("many.txt"))
        self.assertIn(b"only 0 of 100 colors fit", result.stderr)
        self.assertEqual(self.slots()[0], "0, 0, 0, 255")

    def test_a_file_that_is_no_palette_changes_nothing(self):
        before = palette_with({3: "7, 8, 9, 255"})
        self.dir.write("palette.txt", before)
        cases = [("broken.gpl", "GIMP Palette\n255 0 0\tok\n255 0 zero\tbad\n", b":3: "),
                 ("notes.txt", "#ff0000\nbuy milk\n", b":2: "),
                 ("binary.bin", None, b"as text")]
        for name, text, message in cases:
            path = self.dir.file(name)
            if text is None:
                with open(path, "wb") as f:
                    f.write(b"\xff\xfe\x00\x01")
            else:
                self.dir.write(name, text)
            result = self.run_exe("import", path)
            self.assertEqual(result.returncode, 2, name)
            self.assertIn(message, result.stderr, name)
            self.assertEqual(self.dir.read("palette.txt"), before, name)
        for args in (["import"], ["export", "--format", "aco"], ["frobnicate"], []):
            result = self.run_exe(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(b"usage: zedudoz", result.stderr, args)

    def test_a_window_sees_the_imported_palette(self):
        self.dir.write("palette.txt", palette_with({}))
        self.dir.write("colors.txt", "#0a141e\n")
        slot = (314 + SLOT_PITCH * 0 + 10, 225)
        with harness.XServer() as x, harness.Program(x, self.dir) as p:
            p.wait_pixel(*slot, (44, 44, 41, 255))
            result = self.run_exe("import", self.dir.file("colors.txt"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(self.slots()[0], "10, 20, 30, 255")
            # The window reads the file again once another program changed it.
            p.wait_pixel(*slot, (10, 20, 30, 255))
            # And a color it stores afterwards keeps the imported one.
            p.click(314 + SLOT_PITCH * 1 + 10, 225, button=3)
            harness.wait_for(lambda: self.slots()[1] == "255, 128, 0, 255",
                             what="the window's store in slot 2")
            self.assertEqual(self.slots()[0], "10, 20, 30, 255")


if __name__ == "__main__":
    unittest.main(verbosity=2)
