"""Helpers for end-to-end tests: a private X server, the real executable in a
temporary directory, PNG reading and polling with a deadline."""

import atexit
import contextlib
import ctypes
import ctypes.util
import os
import random
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

EXE = os.environ.get("ZED_EXE", "")
SOURCE_DIR = os.environ.get("ZED_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
WINDOW_TITLE = "Zedudoz Color picker"
# The header's background, in the window's top-left corner from the first frame on.
HEADER_BACKGROUND = (30, 30, 28, 255)

# A copy of the program that holds no state file keeps its state in the
# per-user folder: every test process gets a folder of its own, so that no
# test reads or writes the real user's colors.
CONFIG_HOME = tempfile.mkdtemp(prefix="zedudoz-e2e-config-")
os.environ["XDG_CONFIG_HOME"] = CONFIG_HOME
atexit.register(shutil.rmtree, CONFIG_HOME, True)
USER_STATE_DIR = os.path.join(CONFIG_HOME, "zedudoz")


def wait_for(predicate, timeout=30.0, interval=0.05, what="condition"):
    """Polls until predicate() returns a true value; returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def stop_process(proc, timeout=10):
    """Ends a child process: politely first, by force when it lingers."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# Set on the root window by openbox's startup command, which openbox runs
# once it has started and is about to handle events.
WM_RUNNING_PROPERTY = "_E2E_WM_RUNNING"


def _wait_managing(xserver, wm, timeout=15.0):
    """Whether openbox came to handle the screen's windows within the timeout
    (False: it exited first, or it is ended here for taking too long)."""
    def state():
        out = subprocess.run(["xprop", "-root", WM_RUNNING_PROPERTY], env=xserver.env(),
                             capture_output=True, text=True, timeout=10).stdout
        if '= "1"' in out:
            return "managing"
        return "exited" if wm.poll() is not None else None
    try:
        return wait_for(state, timeout=timeout, what="openbox to manage the screen") == "managing"
    except AssertionError:
        wm.kill()
        wm.wait()
        return False


def start_openbox(xserver, stderr=subprocess.DEVNULL):
    """Starts openbox on the server. It says when it runs through its startup
    command: openbox sets _NET_SUPPORTING_WM_CHECK early in its start, and a
    map request that arrives between then and its event loop waits, unhandled,
    for the next event openbox gets. The startup command's property change is
    that event too."""
    subprocess.run(["xprop", "-root", "-remove", WM_RUNNING_PROPERTY], env=xserver.env(),
                   capture_output=True, timeout=10)
    return subprocess.Popen(
        ["openbox", "--sm-disable", "--startup",
         f"xprop -root -f {WM_RUNNING_PROPERTY} 8s -set {WM_RUNNING_PROPERTY} 1"],
        env=xserver.env(), stdout=subprocess.DEVNULL, stderr=stderr)


@contextlib.contextmanager
def window_manager(xserver, attempts=3):
    """openbox managing the X server for the body. An openbox that exits or
    stalls before it manages the screen is started again."""
    errors = []
    wm = None
    try:
        for _ in range(attempts):
            with tempfile.TemporaryFile() as log:
                wm = start_openbox(xserver, stderr=log)
                if _wait_managing(xserver, wm):
                    break
                log.seek(0)
                errors.append(log.read().decode(errors="replace").strip())
                wm = None
        if wm is None:
            raise AssertionError("openbox did not come to manage the screen: " + " / ".join(errors))
        yield wm
    finally:
        if wm is not None:
            stop_process(wm)


class _XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def cursor_name(xserver):
    """The name of the cursor the server shows now (XFixes), as the cursor
    theme gives it ("left_ptr", "sb_h_double_arrow", ...); "" for none."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(xserver.display.encode())
    if not display:
        raise AssertionError("cannot open the display")
    try:
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            return ""
        name = (image.contents.name or b"").decode()
        x11.XFree(image)
        return name
    finally:
        x11.XCloseDisplay(display)


def pointer_position(display):
    """Where the pointer is on the screen of `display` (":N"), as (x, y), from
    one XQueryPointer. 'xdotool getmouselocation' also looks up the client
    window under the pointer and fails with BadWindow when that window goes
    away meanwhile (a loupe that moves, Wine's windows)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError(f"cannot open the display {display}")
    try:
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        x11.XQueryPointer(connection, x11.XDefaultRootWindow(connection), ctypes.byref(root),
                          ctypes.byref(child), ctypes.byref(x), ctypes.byref(y), ctypes.byref(wx),
                          ctypes.byref(wy), ctypes.byref(mask))
        return x.value, y.value
    finally:
        x11.XCloseDisplay(connection)


def find_windows(env, *search):
    """The ids of the windows 'xdotool search' finds with these arguments
    ([] for none). It walks every window and exits with an X error
    (BadWindow) when one goes away under it, as xclip's and Wine's windows
    do all the time: then it looks again."""
    for _ in range(20):
        r = subprocess.run(["xdotool", "search", *search], env=env, capture_output=True,
                           text=True, timeout=10)
        # Nothing found is status 1 with nothing said.
        if r.returncode == 0 or not r.stderr.strip():
            return r.stdout.split()
    raise AssertionError(f"xdotool search {' '.join(search)} kept failing: {r.stderr.strip()}")


class XServer:
    """An Xvfb server on a free display number, of 24 bits per pixel unless
    asked for another depth."""

    def __init__(self, width=1280, height=1024, depth=24):
        self.width = width
        self.height = height
        self.depth = depth
        self.proc = None
        self.display = None

    def __enter__(self):
        # A server that dies while it starts (seen on loaded machines) is
        # replaced; the test then runs on one that answers.
        errors = []
        for _ in range(3):
            if self._start(errors):
                return self
        raise RuntimeError("Xvfb did not start: " + " | ".join(errors))

    def _start(self, errors):
        self.log = tempfile.TemporaryFile()
        read_fd, write_fd = os.pipe()
        # A number of our own choosing, far above the ones XWayland may take
        # (0 to 32, the first free one): Xvfb left to choose takes the
        # lowest free number too, and a busy machine's Xvfb servers could
        # leave a sway session's XWayland none. A number in use makes this
        # server fail at once, and the next try draws another. -displayfd
        # still says when the server accepts connections.
        number = random.randrange(1000, 30000)
        # -noreset: by default the server resets when its last client leaves
        # (the readiness probe below, a tool between two steps of a test), and
        # it drops a connection that arrives during the reset.
        self.proc = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.width}x{self.height}x{self.depth}", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(write_fd)
        data = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not data.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                data += chunk
        if data.strip():
            self.display = ":" + data.decode().strip()
            if self._answers():
                return True
        errors.append(self.server_log() or "no display number")
        self.__exit__(None, None, None)
        return False

    def _answers(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return False
            probe = subprocess.run(["xdpyinfo"], env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=30)
            if probe.returncode == 0:
                return True
            time.sleep(0.05)
        return False

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def server_log(self):
        """What the server wrote to its standard error, for failure messages."""
        if not getattr(self, "log", None) or self.log.closed:
            return ""
        self.log.seek(0)
        return self.log.read().decode(errors="replace").strip()[-2000:]

    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        if extra:
            env.update(extra)
        return env

    def __exit__(self, *exc):
        if self.proc:
            stop_process(self.proc)
        if getattr(self, "log", None):
            self.log.close()


class ProgramDir:
    """A temporary directory holding a copy of the executable, so the state
    files beside it belong to the test alone."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="zedudoz-e2e-")
        self.exe = os.path.join(self.path, "zedudoz")
        shutil.copy2(EXE, self.exe)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, text):
        with open(self.file(name), "w", encoding="utf-8", newline="") as f:
            f.write(text)

    def read(self, name):
        with open(self.file(name), "r", encoding="utf-8", newline="") as f:
            return f.read()

    def line(self, name, index):
        """Line `index` of a file, or None while it is missing or shorter."""
        try:
            lines = self.read(name).split("\n")
        except (OSError, UnicodeDecodeError):
            return None
        return lines[index] if index < len(lines) else None

    def run_command(self, *args, stdin=b""):
        """Runs the copy as a command-line tool: no display, no self-test."""
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "ORL_SMOKE_DIR"):
            env.pop(name, None)
        return subprocess.run([self.exe, *args], env=env, input=stdin, capture_output=True,
                              timeout=60, cwd=self.path)

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)


def read_png(path):
    """Decodes an 8-bit RGBA or RGB non-interlaced PNG: (width, height, rows of bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos = 8
    idat = b""
    width = height = color_type = bit_depth = interlace = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, bit_depth, color_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if bit_depth != 8 or color_type not in (2, 6) or interlace != 0:
        raise ValueError("unsupported PNG layout")
    channels = 4 if color_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    i = 0
    for _ in range(height):
        filt = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if filt == 1:
                line[x] = (line[x] + a) & 255
            elif filt == 2:
                line[x] = (line[x] + b) & 255
            elif filt == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        if channels == 3:
            rgba = bytearray()
            for x in range(width):
                rgba += line[x * 3:x * 3 + 3] + b"\xff"
            rows.append(bytes(rgba))
        else:
            rows.append(bytes(line))
        prev = line
    return width, height, rows


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def pixel(rows, x, y):
    r, g, b, a = rows[y][x * 4:x * 4 + 4]
    return (r, g, b, a)


def near(color, expected, tolerance=3):
    return all(abs(int(c) - int(e)) <= tolerance for c, e in zip(color, expected))


def run(cmd, env, timeout=30, check=True):
    result = subprocess.run(cmd, env=env, capture_output=True, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError(f"{cmd} failed: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode(errors="replace")


def read_xwd(data):
    """Decodes an xwd ZPixmap dump of a TrueColor window into (width, height,
    rows of RGBA bytes). xwd writes 32 bits per pixel for a 24-bit window
    mostly, but 24 at times (one dump in 30 of a loupe that moves over the
    screen): both are read, and 16 (a 16-bit display), whose channels are
    widened to 8 bits by repeating their top bits."""
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if bits_per_pixel not in (16, 24, 32):
        raise ValueError(f"unsupported xwd depth {bits_per_pixel}")
    size = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    order = "little" if byte_order == 0 else "big"

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    def widen(mask):
        bits = bin(mask).count("1")
        return [(v << (8 - bits)) | (v >> (2 * bits - 8)) if bits < 8 else v & 255
                for v in range(1 << min(bits, 8))]

    rs, gs, bs = shift_of(red_mask), shift_of(green_mask), shift_of(blue_mask)
    rw, gw, bw = widen(red_mask), widen(green_mask), widen(blue_mask)
    rmax, gmax, bmax = len(rw) - 1, len(gw) - 1, len(bw) - 1
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = data[start:start + width * size]
        out = bytearray(width * 4)
        for x in range(width):
            v = int.from_bytes(line[x * size:x * size + size], order)
            out[x * 4] = rw[(v >> rs) & rmax]
            out[x * 4 + 1] = gw[(v >> gs) & gmax]
            out[x * 4 + 2] = bw[(v >> bs) & bmax]
            out[x * 4 + 3] = 255
        rows.append(bytes(out))
    return width, height, rows


class Program:
    """The real executable running on an XServer, driven with xdotool."""

    def __init__(self, xserver, program_dir, extra_env=None, args=(), wrap=(), exe=None,
                 other_windows=()):
        self.x = xserver
        self.dir = program_dir
        self.env = xserver.env(extra_env)
        self.args = args
        self.wrap = list(wrap)  # a command the program runs under (setpriv, unshare)
        self.exe = exe or program_dir.exe
        self.other_windows = set(other_windows)  # windows of other copies on the same server
        self.launch()
        self.window = None
        self._clipboard_owner = None

    def launch(self):
        self.proc = subprocess.Popen([*self.wrap, self.exe, *self.args], env=self.env,
                                     cwd=self.dir.path, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)

    def __enter__(self):
        self.window = self.wait_window()
        # The window shows before the program has drawn into it. Input sent
        # before the first frame is all read by that frame: a drag's press,
        # its moves and the frame drawing them at the press point would look
        # to drag() like the last step shown.
        self.wait_pixel(3, 3, HEADER_BACKGROUND, content=False, timeout=30,
                        tolerance=3 if self.x.depth >= 24 else 8)
        return self

    def __exit__(self, *exc):
        self.stop()

    def xdotool(self, *args, timeout=30):
        try:
            return run(["xdotool", *map(str, args)], self.env, timeout=timeout)
        except RuntimeError:
            self.check_alive()
            raise

    def check_alive(self):
        """Raises with the exit status and the end of the program's error
        output once it has ended."""
        if self.proc.poll() is not None:
            err = self.proc.stderr.read().decode(errors="replace")[-4000:]
            raise AssertionError(f"the program ended with status {self.proc.returncode}: {err}")

    def wait_window(self, timeout=30):
        def find():
            if self.proc.poll() is not None:
                err = self.proc.stderr.read().decode(errors="replace")
                message = f"program exited with status {self.proc.returncode}: " + err
                if not self.x.alive():
                    message += f" (the X server {self.x.display} had died: {self.x.server_log()})"
                raise AssertionError(message)
            ids = [i for i in find_windows(self.env, "--onlyvisible", "--name", WINDOW_TITLE)
                   if i not in self.other_windows]
            return ids[0] if ids else None
        try:
            return wait_for(find, timeout=timeout, what="the program's window")
        except AssertionError as e:
            # Whether the window exists unmapped (a window manager that never
            # handled its map request) or not at all tells two faults apart.
            ids = find_windows(self.env, "--name", WINDOW_TITLE)
            raise AssertionError(f"{e}; windows of that name, visible or not: {ids or 'none'}"
                                 + self._unshown_window_report(ids)) from None

    def _unshown_window_report(self, ids):
        """What the window, the window manager and the program were doing
        when the window did not show: for a fault seen only on busy machines."""
        def output(command, timeout=20):
            try:
                r = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                   timeout=timeout)
                return (r.stdout + r.stderr).strip()
            except (OSError, subprocess.SubprocessError) as error:
                return f"{command[0]}: {error}"
        lines = []
        for window in ids:
            info = output(["xwininfo", "-id", window])
            lines += [line.strip() for line in info.splitlines() if "Map State" in line or "Absolute" in line]
            lines.append(output(["xprop", "-id", window, "WM_STATE", "_NET_WM_STATE", "_MOTIF_WM_HINTS"]))
        lines.append(output(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"]))
        if self.proc.poll() is None:
            if shutil.which("gdb"):
                trace = output(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "bt"], timeout=60)
                lines.append("program stack:\n" + "\n".join(
                    line for line in trace.splitlines() if line.startswith("#")))
            else:
                lines.append("program waits in: " + output(["cat", f"/proc/{self.proc.pid}/wchan"]))
        return "\n" + "\n".join(lines)

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def layout(self):
        """ui_scale and the content block origin, computed as the program does."""
        _, _, w, h = self.geometry()
        scale = min(w / 520.0, h / 330.0)
        if not scale > 0.05:
            scale = 0.05
        view_w, view_h = w / scale, h / scale

        def rnd(v):
            return float(int(v + 0.5)) if v >= 0 else -float(int(-v + 0.5))

        ox = rnd((view_w - 520) * 0.5 * scale) / scale
        oy = rnd(scale * ((view_h - 330) * 0.5 + 32)) / scale
        return scale, ox, oy

    def to_screen(self, x, y, content=True):
        """A design-unit point (relative to the content block when content is
        true, else absolute) as a screen point."""
        wx, wy, _, _ = self.geometry()
        scale, ox, oy = self.layout()
        if content:
            x, y = x + ox, y + oy
        return int(wx + x * scale), int(wy + y * scale)

    def to_window(self, x, y, content=True):
        scale, ox, oy = self.layout()
        if content:
            x, y = x + ox, y + oy
        return int(x * scale), int(y * scale)

    def move(self, x, y, content=True):
        sx, sy = self.to_screen(x, y, content)
        self.xdotool("mousemove", sx, sy)
        # SDL may miss the first motion after a grab or warp: move once more.
        self.xdotool("mousemove", sx + 1, sy)
        self.xdotool("mousemove", sx, sy)

    def click(self, x, y, button=1, content=True):
        self.move(x, y, content)
        self.xdotool("click", button)

    def drag(self, x0, y0, x1, y1, content=True, steps=8):
        """Presses, moves in steps and releases. The program polls its input
        once a frame, so a release that arrives in the same frame as the last
        move ends the drag before that move counts; on a loaded machine a
        frame can outlast a step. So the last step waits until the window has
        settled, and the release until the window shows that step."""
        self.move(x0, y0, content)
        self.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            t = i / steps
            sx, sy = self.to_screen(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, content)
            before = self._settled_dump() if i == steps else None
            self.xdotool("mousemove", sx, sy)
            time.sleep(0.02)  # pacing of a hand-driven drag, not a wait for an effect
        self._wait_dump_change(before)
        self.xdotool("mouseup", 1)

    def _xwd(self):
        return subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                              capture_output=True, timeout=30)

    def _dump(self):
        """The window's raw xwd dump, or None when xwd fails."""
        r = self._xwd()
        return r.stdout if r.returncode == 0 else None

    def _settled_dump(self, timeout=2.0):
        """The window's pixels once two dumps in a row agree (or after the
        timeout, when something keeps changing, such as a blinking caret)."""
        deadline = time.monotonic() + timeout
        last = self._dump()
        while time.monotonic() < deadline:
            time.sleep(0.03)
            now = self._dump()
            if now == last:
                return now
            last = now
        return last

    def _wait_dump_change(self, before, timeout=3.0):
        """Until the window's pixels differ from `before`. A step that changes
        nothing on screen (a knob already at its end) waits out the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._dump() != before:
                return
            time.sleep(0.03)

    def key(self, *names):
        self.xdotool("key", "--window", self.window, *names)

    @contextlib.contextmanager
    def held(self, name):
        """Holds a key (a modifier) down for the body, for steps that need it
        held over several frames; a chord sent with key() works as well."""
        self.xdotool("keydown", "--window", self.window, name)
        try:
            yield
        finally:
            self.xdotool("keyup", "--window", self.window, name)

    def type_text(self, text):
        self.xdotool("type", "--window", self.window, "--delay", 20, text)

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                           capture_output=True, timeout=10)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else None

    def set_clipboard(self, text):
        """Owns the clipboard with text (str, or bytes taken as they are)
        until the next call or the end of the program. SDL reads the
        clipboard twice for one paste, so the owner serves every request."""
        if self._clipboard_owner:
            self._clipboard_owner.kill()
            self._clipboard_owner.wait()
        self._clipboard_owner = subprocess.Popen(
            ["xclip", "-i", "-selection", "clipboard", "-quiet"], env=self.env,
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._clipboard_owner.stdin.write(text if isinstance(text, bytes) else text.encode())
        self._clipboard_owner.stdin.close()
        expected = text if isinstance(text, bytes) else text.encode()

        def owned():
            r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                               capture_output=True, timeout=10)
            return r.returncode == 0 and r.stdout == expected
        wait_for(owned, what="the clipboard to hold the text")

    def screenshot(self):
        """The window's pixels: (width, height, rows of RGBA bytes)."""
        r = self._xwd()
        if r.returncode != 0:
            raise RuntimeError("xwd failed: " + r.stderr.decode(errors="replace"))
        return read_xwd(r.stdout)

    def pixel_at(self, x, y, content=True):
        px, py = self.to_window(x, y, content)
        _, _, rows = self.screenshot()
        return pixel(rows, px, py)

    def wait_pixel(self, x, y, expected, tolerance=3, content=True, timeout=15):
        last = []

        def check():
            last[:] = [self.pixel_at(x, y, content)]
            return near(last[0], expected, tolerance)
        try:
            wait_for(check, timeout=timeout, what=f"pixel ({x}, {y}) to be {expected}")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {last}") from None

    def resize(self, width, height):
        self.xdotool("windowsize", self.window, width, height)
        wait_for(lambda: self.geometry()[2:] == (width, height), what="the window to resize")

    def stop(self):
        if self._clipboard_owner:
            self._clipboard_owner.kill()
            self._clipboard_owner.wait()
        stop_process(self.proc)
        for pipe in (self.proc.stdout, self.proc.stderr):
            if pipe and not pipe.closed:
                pipe.close()


class ProgramCase(unittest.TestCase):
    """A test case with its own program directory and X server; start() runs
    the program there on a state file of a format and a color."""

    def setUp(self):
        self.dir = ProgramDir()
        self.addCleanup(self.dir.cleanup)
        self.x = XServer().__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)

    def start(self, fmt, color):
        self.dir.write("state.txt", f"{fmt}\n{color}\n0\n0\n")
        p = Program(self.x, self.dir).__enter__()
        self.addCleanup(p.stop)
        self.wait_color(color)
        return p

    def wait_color(self, color):
        """Until state.txt holds the color (its second line)."""
        last = []

        def seen():
            last[:] = [self.dir.line("state.txt", 1)]
            return last[0] == color
        try:
            wait_for(seen, what=f"state.txt to hold {color}")
        except AssertionError as e:
            raise AssertionError(f"{e}; last seen {last}") from None
