#!/usr/bin/env python3
"""A drag of the OKLCH lightness slider in our window at four window sizes,
beside gcolor3's drag in its HSV triangle, on a private Xvfb: the share of a
core each program uses, the frames it presents per second, and for ours on
OpenGL (Mesa's llvmpipe) also the kernel's share of that CPU and the
resident memory.

Usage: drag_compare.py OUR_EXECUTABLE DRAG_DRIVER [RUNS] [SECONDS]
DRAG_PROGRAMS=zedudoz,gcolor3 in the environment leaves the others out
(zedudoz, gcolor3, zedudoz-gl); their lines then show what was measured.

Each run starts every program once, on its own, and drags at each size in
turn: the window is resized, the button pressed on the slider (gcolor3:
inside its triangle) and the pointer swept across and back, one way per
second, for a second of warm-up and SECONDS measured (drag_driver does the
dragging and the measuring). Our lightness sweep covers the same fraction of
the track at every size, so the color area's plane is refilled every frame
at every size. gcolor3 cannot be made narrower than its widgets (742 pixels)
and does not scale them: it is measured at the nearest size it takes. Runs
alternate between the programs; the median of the runs is reported with the
lowest and highest in brackets."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402  (the private Xvfb server of the end-to-end tests)

SIZES = [(520, 330), (1040, 660), (1560, 990), (2080, 1320)]
SCREEN = (2200, 1400)
WARMUP = 1.0
SETTLE = 0.5
STATE = "OKLCH\n36, 156, 242, 255\n0\n0\n"
OUR_TITLE = "Zedudoz Color picker"

# The OKLCH lightness row in design units (the first channel row of the
# content block) and the part of its track the drag sweeps.
TRACK_X, TRACK_Y, TRACK_W, TRACK_H = 334, 113, 112, 12
SWEEP_FROM, SWEEP_TO = 0.2, 0.8

TARGET_SOFT_SMALL_CPU = 6.0
TARGET_SOFT_LARGE_CPU = 35.0
TARGET_FPS = 60
TARGET_GL_RATIO = 2.0
TARGET_GL_KERNEL = 15.0


def run(command, env, timeout=30):
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout).stdout


def geometry(env, window):
    values = dict(line.split("=", 1) for line in run(
        ["xdotool", "getwindowgeometry", "--shell", window], env).split() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


def resize(env, window, width, height):
    """Moves the window to the screen's corner (so that all of it is on the
    screen), resizes it and waits until it has a stable size: the one asked
    for, or the nearest the program accepts."""
    run(["xdotool", "windowmove", window, "0", "0"], env)
    run(["xdotool", "windowsize", window, str(width), str(height)], env)
    last, since = None, time.monotonic()
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        size = geometry(env, window)
        if size != last:
            last, since = size, time.monotonic()
        elif size == (width, height) or time.monotonic() - since > 1.0:
            break
        time.sleep(0.05)
    time.sleep(SETTLE)
    return last


def our_drag_line(width, height):
    """The slider's sweep in window pixels, laid out as the program does."""
    scale = min(width / 520.0, height / 330.0)
    view_w, view_h = width / scale, height / scale
    origin_x = round((view_w - 520) * 0.5 * scale) / scale
    origin_y = round(scale * ((view_h - 330) * 0.5 + 32)) / scale
    y = (origin_y + TRACK_Y + TRACK_H / 2) * scale
    x0 = (origin_x + TRACK_X + TRACK_W * SWEEP_FROM) * scale
    x1 = (origin_x + TRACK_X + TRACK_W * SWEEP_TO) * scale
    return int(x0), int(y), int(x1), int(y)


def gcolor3_drag_line(env, window):
    """A horizontal line through the middle of gcolor3's triangle: its hue
    ring is found as the box of strongly saturated pixels in the window's
    left half; the triangle spans from half the inner radius left of the
    ring's centre to the inner radius right of it (the hue is red)."""
    data = subprocess.run(["xwd", "-silent", "-id", window], env=env, capture_output=True,
                          timeout=30).stdout
    width, height, rows = harness.read_xwd(data)
    xs, ys = [], []
    for y in range(height):
        row = rows[y]
        for x in range(width // 2):
            r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
            if max(r, g, b) - min(r, g, b) > 200:
                xs.append(x)
                ys.append(y)
    if not xs:
        sys.exit("gcolor3's hue ring was not found in its window")
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    outer = (max(xs) - min(xs)) / 2
    return int(cx - 0.25 * outer), int(cy), int(cx + 0.55 * outer), int(cy)


def visible_window(env, proc, name=None):
    def find():
        if proc.poll() is not None:
            sys.exit(f"a program exited with status {proc.returncode} before showing its window")
        query = ["--name", name] if name else ["--pid", str(proc.pid)]
        ids = run(["xdotool", "search", "--onlyvisible", *query], env).split()
        return ids[0] if ids else None
    return harness.wait_for(find, timeout=30, what="the window")


def drag(driver, env, proc, window, line, seconds, server_pid):
    out = run([driver, str(proc.pid), window, *map(str, line), str(WARMUP), str(seconds),
               str(server_pid)], env, timeout=seconds + WARMUP + 30)
    values = dict(field.split("=", 1) for field in out.split())
    if "cpu" not in values:
        sys.exit(f"drag_driver gave no measurement: {out!r}")
    result = {key: float(value) for key, value in values.items()}
    result["fps"] = result["frames"] / result["seconds"]
    result["kernel"] = 100 * result["system"] / result["cpu"] if result["cpu"] > 0 else 0.0
    return result


def measure_program(name, command, extra_env, x, driver, scratch, run_index, seconds):
    workdir = os.path.join(scratch, f"{name}-{run_index}")
    os.makedirs(workdir)
    env = x.env(dict(extra_env, HOME=workdir, XDG_CONFIG_HOME=os.path.join(workdir, ".config"),
                     XDG_CACHE_HOME=os.path.join(workdir, ".cache")))
    ours = name.startswith("zedudoz")
    if ours:
        shutil.copy2(command[0], os.path.join(workdir, "zedudoz"))
        command = [os.path.join(workdir, "zedudoz")]
        with open(os.path.join(workdir, "state.txt"), "w") as f:
            f.write(STATE)
    proc = subprocess.Popen(command, env=env, cwd=workdir, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    results = {}
    try:
        window = visible_window(env, proc, OUR_TITLE if ours else None)
        for size in SIZES:
            actual = resize(env, window, *size)
            line = our_drag_line(*actual) if ours else gcolor3_drag_line(env, window)
            result = drag(driver, env, proc, window, line, seconds, x.proc.pid)
            result["size"] = actual
            results[size] = result
            print(f"run {run_index + 1} {name:12s} {actual[0]:4d} x {actual[1]:4d}  "
                  f"CPU {result['cpu']:5.1f} % (kernel {result['kernel']:4.1f} %)  "
                  f"{result['fps']:5.1f} frames/s  RSS {result['rss_kib'] / 1024:6.1f} MiB  "
                  f"X server {result['server_cpu']:5.1f} %", flush=True)
    finally:
        harness.stop_process(proc)
    return results


def spread(values, digits=1):
    m = statistics.median(values)
    return f"{m:.{digits}f} [{min(values):.{digits}f}-{max(values):.{digits}f}]"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    ours = os.path.abspath(sys.argv[1])
    driver = os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 5.0
    gl = {"LIBGL_ALWAYS_SOFTWARE": "1", "GALLIUM_DRIVER": "llvmpipe"}
    programs = {
        "zedudoz": ([ours], {"ZED_RENDERER": "software"}),
        "gcolor3": (["gcolor3"], {"GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"}),
        "zedudoz-gl": ([ours], dict(gl, ZED_RENDERER="gl")),
    }
    chosen = os.environ.get("DRAG_PROGRAMS")
    if chosen:
        programs = {name: programs[name] for name in chosen.split(",")}
    x = harness.XServer(*SCREEN).__enter__()
    scratch = tempfile.mkdtemp(prefix="zedudoz-drag-")
    results = {name: {size: [] for size in SIZES} for name in programs}
    try:
        for run_index in range(runs):
            for name, (command, extra_env) in programs.items():
                for size, result in measure_program(name, command, extra_env, x, driver, scratch,
                                                    run_index, seconds).items():
                    results[name][size].append(result)
    finally:
        x.__exit__(None, None, None)
        shutil.rmtree(scratch, ignore_errors=True)

    def column(name, size, key, digits=1):
        return spread([r[key] for r in results[name][size]], digits)

    if chosen:
        print(f"\nmedian of {runs} runs of {seconds:g} s, [lowest-highest]; CPU in % of one core")
        for name in programs:
            for size in SIZES:
                actual = results[name][size][0]["size"]
                print(f"{name:12s} {actual[0]:4d} x {actual[1]:<5d} CPU {column(name, size, 'cpu'):>18s}"
                      f"  frames/s {column(name, size, 'fps'):>18s}")
        return

    print(f"\nmedian of {runs} runs of {seconds:g} s, [lowest-highest]; CPU in % of one core")
    print(f"{'window':12s}{'ours CPU':>20s}{'ours frames/s':>20s}{'gcolor3 CPU':>20s}"
          f"{'gcolor3 frames/s':>20s}  gcolor3 window")
    for size in SIZES:
        g = results["gcolor3"][size][0]["size"]
        print(f"{size[0]:4d} x {size[1]:<5d}{column('zedudoz', size, 'cpu'):>20s}"
              f"{column('zedudoz', size, 'fps'):>20s}{column('gcolor3', size, 'cpu'):>20s}"
              f"{column('gcolor3', size, 'fps'):>20s}  {g[0]} x {g[1]}")
    print("\nours on OpenGL (llvmpipe)")
    print(f"{'window':12s}{'CPU':>20s}{'kernel share %':>20s}{'frames/s':>20s}{'RSS MiB':>20s}"
          f"{'software RSS MiB':>20s}")
    for size in SIZES:
        gl_rss = spread([r["rss_kib"] / 1024 for r in results["zedudoz-gl"][size]])
        soft_rss = spread([r["rss_kib"] / 1024 for r in results["zedudoz"][size]])
        print(f"{size[0]:4d} x {size[1]:<5d}{column('zedudoz-gl', size, 'cpu'):>20s}"
              f"{column('zedudoz-gl', size, 'kernel'):>20s}{column('zedudoz-gl', size, 'fps'):>20s}"
              f"{gl_rss:>20s}{soft_rss:>20s}")
    print("\nX server CPU during the drag (it copies what the program presents)")
    for size in SIZES:
        print(f"{size[0]:4d} x {size[1]:<5d}" + "".join(
            f"{name + ' ' + column(name, size, 'server_cpu'):>30s}" for name in programs))

    def median(name, size, key):
        return statistics.median(r[key] for r in results[name][size])

    def verdict(ok):
        return "meets" if ok else "MISSES"

    small, large = SIZES[0], SIZES[-1]
    soft_small, g_small = median("zedudoz", small, "cpu"), median("gcolor3", small, "cpu")
    print(f"\nsoftware, {small[0]} x {small[1]}: {soft_small:.1f} % "
          f"(target <= {TARGET_SOFT_SMALL_CPU:g} % and under half of gcolor3's {g_small:.1f} %)  "
          f"{verdict(soft_small <= TARGET_SOFT_SMALL_CPU and soft_small < g_small / 2)}")
    soft_large, fps_large = median("zedudoz", large, "cpu"), median("zedudoz", large, "fps")
    print(f"software, {large[0]} x {large[1]}: {soft_large:.1f} % at {fps_large:.1f} frames/s "
          f"(target {TARGET_FPS} frames/s with <= {TARGET_SOFT_LARGE_CPU:g} %)  "
          f"{verdict(soft_large <= TARGET_SOFT_LARGE_CPU and fps_large >= TARGET_FPS - 1)}")
    for size in SIZES:
        ratio = median("zedudoz-gl", size, "cpu") / max(median("zedudoz", size, "cpu"), 1e-9)
        kernel = median("zedudoz-gl", size, "kernel")
        print(f"OpenGL, {size[0]} x {size[1]}: {ratio:.2f} x the software renderer's CPU "
              f"(target <= {TARGET_GL_RATIO:g}), kernel share {kernel:.1f} % "
              f"(target < {TARGET_GL_KERNEL:g} %)  "
              f"{verdict(ratio <= TARGET_GL_RATIO and kernel < TARGET_GL_KERNEL)}")


if __name__ == "__main__":
    main()
