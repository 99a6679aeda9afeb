"""An idle window presents almost no frames, a blinking caret presents each
of its changes, a drag presents every frame; the frame loop itself keeps
running at full rate throughout.

The counts come from the line the program prints at exit when
ZED_DEBUG_FRAME_STATS=1. Each scenario is one run of the program, so a
count covers the whole run; rates are taken over intervals the test
measures itself."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BACKGROUND = (30, 30, 28, 255)
FIELD = (100, 268)      # inside the value field, clear of its button
SELECTION = (22, 268)   # inside the select-all highlight, left of the text
AREA_ROW = 130          # a row across the color area (14, 14, 232, 232)
STATS = re.compile(r"frames presented: (\d+), frames run: (\d+)")

IDLE_SECONDS = 4.0
CARET_SECONDS = 5.0
# The caret shows for the first quarter second of every half second: four
# changes a second.
CARET_CHANGES_PER_SECOND = 4.0
MIN_FRAME_RATE = 15.0   # the loop runs paced to the display, never this slow


class Run:
    """One run of the program with its frame counts read at exit."""

    def __init__(self, test):
        self.test = test
        self.started = time.monotonic()
        self.program = harness.Program(test.x, test.dir, extra_env={"ZED_DEBUG_FRAME_STATS": "1"})
        self.program.__enter__()
        test.addCleanup(self.program.stop)
        self.program.wait_pixel(3, 3, BACKGROUND, content=False)
        self.presented = self.frames_run = None
        self.ended = None

    def end(self):
        """Closes the window the way the system does (SDL turns SIGTERM into a
        quit request) and reads the counts."""
        self.program.proc.terminate()
        self.program.proc.wait(timeout=30)
        self.ended = time.monotonic()
        err = self.program.proc.stderr.read().decode(errors="replace")
        match = STATS.search(err)
        self.test.assertIsNotNone(match, f"no frame statistics at exit: {err!r}")
        self.presented, self.frames_run = int(match.group(1)), int(match.group(2))
        return self


class IdleFrames(unittest.TestCase):
    def setUp(self):
        self.dir = harness.ProgramDir()
        self.addCleanup(self.dir.cleanup)
        self.dir.write("state.txt", "RGBA\n40, 90, 160, 255\n0\n0\n")
        self.x = harness.XServer().__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)
        self.pointer_away()

    def pointer_away(self):
        harness.run(["xdotool", "mousemove", str(self.x.width - 2), str(self.x.height - 2)],
                    self.x.env())

    def selection_shown(self, p):
        return p.pixel_at(*SELECTION)[0] > 60

    def test_idle_window_presents_only_its_first_frames(self):
        run = Run(self)
        time.sleep(IDLE_SECONDS)  # the interval the frames are counted over
        run.end()
        self.assertLessEqual(run.presented, 10, f"{run.presented} frames presented while idle")
        self.assertGreaterEqual(run.frames_run, MIN_FRAME_RATE * IDLE_SECONDS,
                                f"only {run.frames_run} frames ran in {IDLE_SECONDS} s")

    def test_caret_presents_each_blink_and_a_selection_does_not_blink(self):
        # First run: the entry open with its text selected, which hides the caret.
        selected = Run(self)
        p = selected.program
        p.click(*FIELD)
        harness.wait_for(lambda: self.selection_shown(p), what="the selection")
        self.pointer_away()
        time.sleep(CARET_SECONDS)  # the interval the frames are counted over
        selected.end()
        self.assertLessEqual(selected.presented, 20,
                             f"{selected.presented} frames presented with the text selected")

        # Second run: the same steps, then a click that leaves the caret.
        caret = Run(self)
        p = caret.program
        p.click(*FIELD)
        harness.wait_for(lambda: self.selection_shown(p), what="the selection")
        caret_from = time.monotonic()
        p.click(*FIELD)
        harness.wait_for(lambda: not self.selection_shown(p), what="the caret")
        self.pointer_away()
        time.sleep(CARET_SECONDS)  # the interval the frames are counted over
        caret.end()
        blinking = caret.ended - caret_from
        rate = (caret.presented - selected.presented) / blinking
        self.assertGreater(rate, 0.6 * CARET_CHANGES_PER_SECOND,
                           f"{caret.presented} frames presented with the caret, "
                           f"{selected.presented} without, over {blinking:.1f} s")
        self.assertLess(rate, 1.5 * CARET_CHANGES_PER_SECOND,
                        f"{caret.presented} frames presented with the caret, "
                        f"{selected.presented} without, over {blinking:.1f} s")
        self.assertGreaterEqual(caret.frames_run, MIN_FRAME_RATE * blinking)

    def test_drag_presents_every_frame(self):
        run = Run(self)
        p = run.program
        p.move(60, AREA_ROW)
        p.xdotool("mousedown", 1)
        # One xdotool call moves the pointer a few hundred times a second,
        # faster than frames come, so every frame sees a new position.
        wx, wy, _, _ = p.geometry()
        scale, ox, oy = p.layout()
        sy = int(wy + (AREA_ROW + oy) * scale)
        moves = []
        for sweep in range(6):
            xs = range(60, 200, 2) if sweep % 2 == 0 else range(199, 59, -2)
            for x in xs:
                moves += ["mousemove", int(wx + (x + ox) * scale), sy, "sleep", "0.004"]
        drag_from = time.monotonic()
        p.xdotool(*moves, timeout=120)
        drag_seconds = time.monotonic() - drag_from
        p.xdotool("mouseup", 1)
        run.end()
        # Frames run evenly over the run, so the drag's share of them is
        # about its share of the run's time.
        drag_frames = run.frames_run * drag_seconds / (run.ended - run.started)
        self.assertGreaterEqual(run.presented, 0.7 * drag_frames,
                                f"{run.presented} of {run.frames_run} frames presented, "
                                f"about {drag_frames:.0f} of them during the drag")
        self.assertGreaterEqual(run.frames_run, MIN_FRAME_RATE * drag_seconds)


if __name__ == "__main__":
    unittest.main(verbosity=2)
