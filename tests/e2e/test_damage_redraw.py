"""The software renderer, and GL on a software driver (ZED_RENDERER=gl with
Mesa's llvmpipe), draw a frame again only where it differs from the last
one. With ZED_DEBUG_DAMAGE_CHECK=1 they also draw every frame in full and
compare every pixel; a session of drags, hovers, a tooltip, the format menu,
the palette scroll, resizing and a screen pick must show no difference in
any frame."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_desktop_picker as picker  # noqa: E402

BACKGROUND = (30, 30, 28, 255)
TOOLTIP = (60, 60, 56, 255)
MENU_PANEL = (38, 38, 35, 255)
HEX_BUTTON = (410, 268)
TOOLTIP_PROBE = (410, 230.5)  # in the "Copy hex" tooltip's box
FORMAT_BUTTON = (458, 71)
PANEL_PROBE = (330, 150)  # inside the open format menu
PICK_SCREEN = (440, 29)
NEW_SWATCH = (380, 40)
OKLCH_CELL = (332 + 56.666668 * 1 + 28, 92 + 20 * 2 + 10)  # format 7 in the menu's grid
SLOT_Y = 225
BLUE = (0x33, 0x66, 0xCC)


class DamageRedraw(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.dir.write("state.txt", "RGBA\n255, 128, 0, 255\n0\n0\n")
        self.dir.write("palette.txt", "\n".join(
            ["%d, %d, 40, 255" % (i * 9, 250 - i * 9) if i % 3 else "-" for i in range(100)]) + "\n")

    def tearDown(self):
        self.dir.cleanup()

    def test_every_frame_equals_a_full_redraw(self):
        env = {"ZED_RENDERER": os.environ.get("ZED_RENDERER", "software"),
               "ZED_DEBUG_DAMAGE_CHECK": "1"}
        with harness.XServer() as x:
            blue = picker.ColorWindow(x, 20, 40, 100, 150, BLUE)
            try:
                with harness.Program(x, self.dir, extra_env=env) as p:
                    p.wait_pixel(*PANEL_PROBE, BACKGROUND)
                    # Hovers and a tooltip.
                    for point in ((458, 71), (440, 29), (266, 120), (324, SLOT_Y)):
                        p.move(*point)
                    p.move(*HEX_BUTTON)
                    p.wait_pixel(*TOOLTIP_PROBE, TOOLTIP)
                    # Drags: the color area, the hue strip, a channel slider.
                    p.drag(60, 200, 180, 90)
                    p.drag(266, 40, 266, 200)
                    p.drag(350, 119, 430, 119)
                    # The format menu, hovered across, then OKLCH chosen; its
                    # lightness slider dragged.
                    p.click(*FORMAT_BUTTON)
                    p.wait_pixel(*PANEL_PROBE, MENU_PANEL)
                    for k in range(6):
                        p.move(332 + 56.666668 * (k % 3) + 28, 92 + 20 * (k // 3) + 10)
                    p.click(*OKLCH_CELL)
                    p.wait_pixel(*PANEL_PROBE, BACKGROUND)
                    p.drag(350, 119, 420, 119)
                    # The palette strip: the wheel, then the scrollbar.
                    p.move(324, SLOT_Y)
                    for _ in range(4):
                        p.xdotool("click", 5)
                    p.drag(506, 242, 360, 242)
                    # Resized, dragged at the new size, and back.
                    p.resize(760, 480)
                    p.drag(60, 200, 150, 120)
                    p.resize(520, 330)
                    # A screen pick over another window.
                    # (No screenshot while the loupe shows: xwd reads the windows
                    # under it differently.)
                    p.click(*PICK_SCREEN)
                    loupe = harness.wait_for(lambda: picker.loupe_window(p),
                                             what="the loupe window")
                    picker.point_at(p, loupe, (60, 100), (84, 124))
                    p.xdotool("click", 1)
                    harness.wait_for(lambda: picker.loupe_window(p) is None,
                                     what="the loupe to hide")
                    p.move(200, 290)
                    p.wait_pixel(*NEW_SWATCH, (*BLUE, 255))

                    harness.stop_process(p.proc)
                    errors = p.proc.stderr.read().decode(errors="replace")
            finally:
                blue.close()
        found = re.search(r"damage check: (\d+) frames compared \((\d+) drawn where they "
                          r"changed\), (\d+) differed; (\d+) left out draws under opaque ones",
                          errors)
        self.assertIsNotNone(found, errors[-2000:])
        frames, limited, differed, occluded = map(int, found.groups())
        self.assertEqual(differed, 0, errors[-2000:])
        # Every step above changes the window: many frames were compared, and
        # most of them drawn only in part.
        self.assertGreater(frames, 40)
        self.assertGreater(limited, frames // 2)
        if env["ZED_RENDERER"] == "software":
            # The drags redraw the color area, which hides the clear under it.
            self.assertGreater(occluded, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
