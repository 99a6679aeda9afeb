"""Typing into the value field, Enter, Escape, Ctrl+C and Ctrl+V on the real
window, checked through the clipboard, state.txt and the field's pixels.

Each key that changes what the next one does is followed by a wait for its
visible effect, so that two steps never fall into one frame."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ERROR = (255, 105, 97, 255)
FIELD_EDIT = (38, 38, 35, 255)
FIELD = (100, 268)      # inside the value field, clear of its button
OUTLINE = (150, 256)    # a point of the field's top outline
FILL = (255, 268)       # the field's fill, right of any text it holds here
SELECTION = (22, 268)   # inside the select-all highlight, left of the text
NEW_SWATCH = (380, 40)  # the "New" swatch's lower half, clear of its caption
FORMAT_BUTTON = (458, 71)
MENU_PROBE = (330, 150)  # inside the format menu's panel, clear of its cells
MENU_PANEL = (38, 38, 35, 255)
BACKGROUND = (30, 30, 28, 255)
BLANK = (360, 96)       # between the swatches and the channel rows: no control


class InputText(harness.ProgramCase):
    def wait_clipboard(self, p, text):
        harness.wait_for(lambda: p.clipboard() == text, what=f"the clipboard to hold {text!r}")

    def copy_values(self, p, expected):
        with p.held("ctrl"):
            p.key("c")
            self.wait_clipboard(p, expected)

    def outline_red(self, p):
        return harness.near(p.pixel_at(*OUTLINE), ERROR, tolerance=8)

    def wait_outline(self, p, red):
        harness.wait_for(lambda: self.outline_red(p) == red,
                         what="the red outline" if red else "the red outline to fade")

    def wait_editing(self, p, editing, selected=None):
        def seen():
            _, _, rows = p.screenshot()
            fill = harness.pixel(rows, *p.to_window(*FILL))
            if harness.near(fill, FIELD_EDIT) != editing:
                return False
            if selected is None:
                return True
            highlight = harness.pixel(rows, *p.to_window(*SELECTION))
            return (highlight[0] > 60) == selected
        harness.wait_for(seen, what=f"the entry to be {'open' if editing else 'closed'}"
                         + ("" if selected is None else f", selected {selected}"))

    def open_entry(self, p):
        p.click(*FIELD)
        self.wait_editing(p, True, selected=True)

    def test_typed_hex_applies_and_copies_in_the_format(self):
        for fmt, copied in (("RGBA", "255, 128, 0, 255"), ("HEX", "#FF8000")):
            with self.subTest(fmt):
                p = self.start(fmt, "10, 20, 30, 255")
                self.open_entry(p)
                # The whole text is selected; the first key replaces it.
                p.type_text("#ff8000")
                p.key("Return")
                self.wait_color("255, 128, 0, 255")
                self.wait_editing(p, False)
                self.copy_values(p, copied)
                p.stop()

    def test_text_that_does_not_parse_shows_red_and_changes_nothing(self):
        p = self.start("RGBA", "10, 20, 30, 255")
        self.open_entry(p)
        p.type_text("zz")
        p.key("KP_Enter")
        self.wait_outline(p, True)
        self.wait_editing(p, True)
        # Escape drops the entry; the copy is still the old color's.
        p.key("Escape")
        self.wait_editing(p, False)
        self.copy_values(p, "10, 20, 30, 255")
        self.assertEqual(self.dir.line("state.txt", 1), "10, 20, 30, 255")

    def test_paste_in_hsl_sets_the_color(self):
        p = self.start("HSL", "10, 20, 30, 255")
        p.set_clipboard("hsl(120, 50%, 25%)")
        p.move(*BLANK)
        with p.held("ctrl"):
            p.key("v")
            self.wait_color("32, 96, 32, 255")
        p.wait_pixel(*NEW_SWATCH, (32, 96, 32, 255))
        self.assertFalse(self.outline_red(p))

    def test_bad_clipboard_texts_show_red_and_change_nothing(self):
        p = self.start("RGBA", "10, 20, 30, 255")
        p.move(*BLANK)
        cases = [
            ("empty clipboard", None),
            ("1 MB of text", "1, 2, 3, " * 116509),
            ("invalid UTF-8", b"\xff\xfe12, \xc3(, 56"),
            ("degree sign", "hsl(120\u00b0, 50%, 25%)"),
        ]
        for name, text in cases:
            with self.subTest(name):
                if text is not None:
                    p.set_clipboard(text)
                with p.held("ctrl"):
                    p.key("v")
                    self.wait_outline(p, True)
                self.wait_outline(p, False)
                self.assertEqual(self.dir.line("state.txt", 1), "10, 20, 30, 255")
        self.copy_values(p, "10, 20, 30, 255")

    def test_entry_limit_and_paste_filter(self):
        p = self.start("RGBA", "10, 20, 30, 128")
        # Typed past 48 bytes: the alpha ", 99" falls beyond the limit.
        self.open_entry(p)
        p.type_text("1, 2, 3".ljust(48) + ", 99")
        p.key("Return")
        self.wait_color("1, 2, 3, 128")
        self.wait_editing(p, False)

        # Pasted into the entry: what follows "(", without the degree sign,
        # cut after 48 kept characters (again before the alpha).
        self.open_entry(p)
        p.set_clipboard("rgb(40\u00b0, 50, 60" + " " * 38 + ", 99)")
        with p.held("ctrl"):
            p.key("v")
            p.key("Return")
            self.wait_color("40, 50, 60, 128")

    def test_select_all_backspace_escape_and_click_outside(self):
        p = self.start("RGBA", "10, 20, 30, 128")
        self.open_entry(p)
        p.click(*FIELD)  # a second click drops the selection
        self.wait_editing(p, True, selected=False)
        with p.held("ctrl"):
            p.key("a")
            self.wait_editing(p, True, selected=True)
        # Typing replaces the selection; Backspace takes the last character.
        p.type_text("#00ff00ee1")
        p.key("BackSpace")
        p.key("Return")
        self.wait_color("0, 255, 0, 238")
        self.wait_editing(p, False)

        # Escape drops an entry unapplied.
        self.open_entry(p)
        p.type_text("#0000ff")
        p.key("Escape")
        self.wait_editing(p, False)
        self.copy_values(p, "0, 255, 0, 238")

        # A click outside applies the entry, and one that does not parse
        # closes it without the red outline.
        self.open_entry(p)
        p.type_text("#ff0000")
        p.click(*BLANK)
        self.wait_color("255, 0, 0, 238")
        self.wait_editing(p, False)
        self.open_entry(p)
        p.type_text("zz")
        p.click(*BLANK)
        self.wait_editing(p, False)
        self.assertFalse(self.outline_red(p))
        self.copy_values(p, "255, 0, 0, 238")

    def test_p_is_a_letter_in_the_entry_and_otherwise_picks(self):
        p = self.start("RGBA", "10, 20, 30, 255")
        # In the entry "p" replaces the selected text, which then does not parse.
        self.open_entry(p)
        p.key("p")
        p.key("Return")
        self.wait_outline(p, True)
        self.assertIsNone(loupe_window(p))
        p.key("Escape")
        self.wait_editing(p, False)

        # With the format menu open, P closes it and starts a pick. The
        # pointer waits in a screen corner, so that the loupe opens away from
        # the window (a dump of a window under the loupe comes in another
        # pixel format).
        p.click(*FORMAT_BUTTON)
        p.wait_pixel(*MENU_PROBE, MENU_PANEL)
        p.xdotool("mousemove", self.x.width - 2, self.x.height - 2)
        p.key("p")
        harness.wait_for(lambda: loupe_window(p), what="the pick's loupe")
        p.wait_pixel(*MENU_PROBE, BACKGROUND)
        p.key("Escape")
        harness.wait_for(lambda: loupe_window(p) is None, what="Escape to end the pick")
        self.assertEqual(self.dir.line("state.txt", 1), "10, 20, 30, 255")


def loupe_window(p):
    ids = harness.find_windows(p.env, "--onlyvisible", "--name", "zedudoz_loupe")
    return ids[0] if ids else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
