"""The failed-save sign as a user sees it: the palette's scroll track in the
error color, and the tooltip on it, told apart by the width of its box."""

import os
import shutil
import subprocess

import harness

TRACK = (400, 242.5)  # on the scroll track, right of the thumb at rest
TRACK_HOVER = (420, 242.5)
ERROR = (255, 105, 97, 255)
CONTROL = (44, 44, 41, 255)
TOOLTIP = (60, 60, 56, 255)
TOOLTIP_ROW = 254  # content y three units into the box under the track
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
NOBODY_UID = 65534
# Running the program as an ordinary user needs root to switch to one.
CAN_RUN_AS_NOBODY = os.geteuid() == 0 and shutil.which("setpriv") is not None


def wait_sign(program, shown, timeout=15):
    # Away from the strip, whose tooltips open over the track.
    program.move(200, 290)
    program.wait_pixel(*TRACK, ERROR if shown else CONTROL, timeout=timeout)


def expected_width(text):
    """The tooltip box's width in pixels at scale 1, measured by the program's own text code."""
    out = subprocess.run([os.environ["ZED_TOOLTIP_WIDTH"], text], capture_output=True, text=True,
                         check=True, timeout=30).stdout
    return float(out)


def tooltip_width(program):
    """Hovers the track and returns the width in pixels of the tooltip box shown."""
    program.move(*TRACK_HOVER)
    program.wait_pixel(TRACK_HOVER[0], TOOLTIP_ROW, TOOLTIP)
    px, py = program.to_window(TRACK_HOVER[0], TOOLTIP_ROW)
    _, _, rows = program.screenshot()
    left = right = px
    while left > 0 and harness.near(harness.pixel(rows, left - 1, py), TOOLTIP):
        left -= 1
    while right + 1 < len(rows[0]) // 4 and harness.near(harness.pixel(rows, right + 1, py), TOOLTIP):
        right += 1
    # The box's rounded ends and its one-pixel outline lie outside the run.
    return right - left + 1


def assert_tooltip_says(test, program, text):
    width = tooltip_width(program)
    expected = expected_width(text)
    test.assertLessEqual(abs(width + 2 - expected), 3,
                         f"tooltip box {width} px wide; {text!r} makes one of {expected:.1f}")
