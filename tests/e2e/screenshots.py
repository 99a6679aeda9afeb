"""Saves the window in each of the fifteen formats at 520 x 330 and at
1040 x 660 as PNG files, for looking at them side by side.

    ZED_EXE=path/to/zedudoz python3 tests/e2e/screenshots.py OUTDIR
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

FORMATS = ["RGBA", "HEX", "HSL", "HSLA", "HSB", "CMYK", "HWB", "OKLCH", "LAB", "GRAY",
           "YUV", "YPBPR", "XYZ", "XYY", "MUNSELL"]
SIZES = [(520, 330), (1040, 660)]
# The default color: a chromatic blue with a little of everything.
COLOR = "36, 156, 242, 255"
BACKGROUND = (30, 30, 28, 255)


def write_png(path, width, height, rows):
    """An 8-bit RGBA PNG of rows of RGBA bytes, top row first."""
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)
    raw = b"".join(b"\x00" + bytes(row[:width * 4]) for row in rows[:height])
    data = (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6))
            + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def area_drawn(program, size):
    """Whether the color area (and the format's caption) has been drawn at this size."""
    if program.geometry()[2:] != size:
        return None
    w, h, rows = program.screenshot()
    if (w, h) != size:
        return None
    # A window not yet drawn (GL shows black until its first frame arrives).
    if harness.near(harness.pixel(rows, 2, 2), (0, 0, 0, 255), 0):
        return None
    # The area's centre and a point near its top-left corner differ from
    # the window's background once the first frames are drawn.
    for x, y in ((130, 130), (40, 40), (60, 200)):
        px, py = program.to_window(x, y)
        if not harness.near(harness.pixel(rows, px, py), BACKGROUND, 2):
            return (w, h, rows)
    return None


def save_format(x, out_dir, name):
    program_dir = harness.ProgramDir()
    try:
        program_dir.write("state.txt", f"{name}\n{COLOR}\n0\n0\n")
        with harness.Program(x, program_dir) as p:
            for size in SIZES:
                if p.geometry()[2:] != size:
                    p.resize(*size)
                # Two equal screenshots in a row: the picture has settled.
                last = [None]

                def settled():
                    shot = area_drawn(p, size)
                    if shot and last[0] is not None and shot[2] == last[0][2]:
                        return shot
                    last[0] = shot
                    return None
                w, h, rows = harness.wait_for(settled, timeout=30, what=f"{name} at {size}")
                path = os.path.join(out_dir, f"{name.lower()}_{size[0]}x{size[1]}.png")
                write_png(path, w, h, rows)
                print(path)
    finally:
        program_dir.cleanup()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if not harness.EXE:
        print("ZED_EXE must name the program", file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    # Wide enough for the larger window, which opens centred.
    with harness.XServer(2200, 1400) as x:
        for name in FORMATS:
            save_format(x, out_dir, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
