#!/usr/bin/env python3
"""Idle cost, startup time and resident memory of our window next to gcolor3
and Gpick, on a private Xvfb with Mesa's llvmpipe.

Usage: idle_compare.py OUR_EXECUTABLE [RUNS]

Per run of each program: the time from exec until its window is mapped
(polled with xdotool search --onlyvisible every 10 ms; its own --sync
waits in half-second steps, too coarse here), the resident set
3 s after exec (VmRSS), and the share of one core it uses over the 10 s
after that (utime + stime of every thread, from /proc/PID/stat) with the
pointer parked outside its window. Runs alternate between the programs;
the median of the runs is reported, with the ratios to gcolor3."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402  (the private Xvfb server of the end-to-end tests)

MEMORY_AT = 3.0        # seconds after exec
IDLE_SECONDS = 10.0
POLL = 0.01
STARTUP_TIMEOUT = 30.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

TARGET_CPU_PERCENT = 1.0
TARGET_STARTUP_RATIO = 0.5
TARGET_MEMORY_RATIO = 0.6


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


GL_DRIVER_FILES = ("libLLVM", "swrast_dri", "libgallium", "libglapi")


def driver_resident_kib(pid):
    """Resident pages of the software GL driver's own libraries (Mesa and the
    LLVM it compiles shaders with): where an OpenGL program's memory goes
    before it draws anything."""
    total = 0
    mapping = ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if "-" in head[0] and len(head) >= 5 and ":" not in head[0]:
                mapping = head[5] if len(head) > 5 else ""
            elif head[0] == "Rss:" and any(name in mapping for name in GL_DRIVER_FILES):
                total += int(head[1])
    return total


def window_visible(env, pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return bool(r.stdout.split())


def measure(command, env, workdir):
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, cwd=workdir, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        while not window_visible(env, proc.pid):
            if proc.poll() is not None:
                sys.exit(f"{command[0]} exited with status {proc.returncode} before showing a window")
            if time.monotonic() - started > STARTUP_TIMEOUT:
                sys.exit(f"{command[0]} showed no window within {STARTUP_TIMEOUT:.0f} s")
            time.sleep(POLL)
        startup = time.monotonic() - started
        time.sleep(max(0.0, started + MEMORY_AT - time.monotonic()))
        memory = resident_kib(proc.pid)
        driver = driver_resident_kib(proc.pid)
        cpu_from, t_from = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        cpu = (cpu_seconds(proc.pid) - cpu_from) / (time.monotonic() - t_from)
        return {"startup": startup, "memory": memory, "driver": driver, "cpu": cpu * 100}
    finally:
        harness.stop_process(proc)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    ours = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    x = harness.XServer().__enter__()
    scratch = tempfile.mkdtemp(prefix="zedudoz-idle-")
    try:
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update({"DISPLAY": x.display, "LIBGL_ALWAYS_SOFTWARE": "1", "GALLIUM_DRIVER": "llvmpipe",
                    "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        subprocess.run(["xdotool", "mousemove", "1278", "1022"], env=env, check=True)
        programs = {"zedudoz": [ours], "gcolor3": ["gcolor3"], "gpick": ["gpick"]}
        results = {name: [] for name in programs}
        for run in range(runs):
            for name, command in programs.items():
                # Each run starts from empty settings: no state file, a fresh home.
                workdir = os.path.join(scratch, f"{name}-{run}")
                os.makedirs(workdir)
                run_env = dict(env, HOME=workdir, XDG_CONFIG_HOME=os.path.join(workdir, ".config"),
                               XDG_CACHE_HOME=os.path.join(workdir, ".cache"))
                if name == "zedudoz":
                    shutil.copy2(ours, os.path.join(workdir, "zedudoz"))
                    command = [os.path.join(workdir, "zedudoz")]
                result = measure(command, run_env, workdir)
                results[name].append(result)
                print(f"run {run + 1} {name:8s} startup {result['startup'] * 1000:6.0f} ms  "
                      f"memory {result['memory'] / 1024:6.1f} MiB (GL driver {result['driver'] / 1024:5.1f})  "
                      f"idle CPU {result['cpu']:5.2f} %", flush=True)
    finally:
        x.__exit__(None, None, None)
        shutil.rmtree(scratch, ignore_errors=True)

    median = {name: {key: statistics.median(r[key] for r in rs) for key in rs[0]}
              for name, rs in results.items()}
    print(f"\nmedian of {runs} runs (llvmpipe on Xvfb)")
    print(f"{'program':10s}{'startup ms':>12s}{'memory MiB':>12s}{'GL driver':>12s}{'idle CPU %':>12s}")
    for name, m in median.items():
        print(f"{name:10s}{m['startup'] * 1000:12.0f}{m['memory'] / 1024:12.1f}"
              f"{m['driver'] / 1024:12.1f}{m['cpu']:12.2f}")
    ours_m, gcolor3 = median["zedudoz"], median["gcolor3"]
    startup_ratio = ours_m["startup"] / gcolor3["startup"]
    memory_ratio = ours_m["memory"] / gcolor3["memory"]

    def verdict(ok):
        return "meets" if ok else "MISSES"

    print(f"\nidle CPU          {ours_m['cpu']:.2f} % of one core   target <= {TARGET_CPU_PERCENT:g} %  "
          f"{verdict(ours_m['cpu'] <= TARGET_CPU_PERCENT)}")
    print(f"startup ratio     {startup_ratio:.2f} x gcolor3's      target <= {TARGET_STARTUP_RATIO:g}  "
          f"{verdict(startup_ratio <= TARGET_STARTUP_RATIO)}")
    print(f"memory ratio      {memory_ratio:.2f} x gcolor3's      target <= {TARGET_MEMORY_RATIO:g}  "
          f"{verdict(memory_ratio <= TARGET_MEMORY_RATIO)}")
    gpick = median["gpick"]
    print(f"memory without the GL driver's libraries: {(ours_m['memory'] - ours_m['driver']) / 1024:.1f} MiB, "
          f"{(ours_m['memory'] - ours_m['driver']) / gcolor3['memory']:.2f} x gcolor3's")
    print(f"against Gpick     startup {ours_m['startup'] / gpick['startup']:.2f} x, "
          f"memory {ours_m['memory'] / gpick['memory']:.2f} x")


if __name__ == "__main__":
    main()
