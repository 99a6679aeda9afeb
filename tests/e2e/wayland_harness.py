"""A headless sway session for the Wayland end-to-end tests: the compositor,
a virtual pointer and keyboard, the clipboard and screen readers, and the
screenshot portal on a private D-Bus session bus.

sway refuses to run as root, so as root the session and everything in it run
as an unprivileged user made for the tests; as any other user they run as
that user."""

import contextlib
import fcntl
import json
import os
import pwd
import shutil
import subprocess
import tempfile
import threading
import time

import harness

WIDTH, HEIGHT = 1280, 1024
BACKGROUND = (0x3A, 0x7B, 0xD5)
TEST_USER = "zedudoz-test"
POINTER_HELPER = os.environ.get("ZED_WL_POINTER", "")
PORTAL_DIR = "/usr/libexec"
WLR_SCREENSHOT = "/tmp/out.png"
# Held while a session with the wlr portal runs: ctest's RESOURCE_LOCK keeps
# one test run's sessions apart, this keeps those of every checkout on the
# machine apart (they all share that one screenshot file).
WLR_SCREENSHOT_LOCK = "/tmp/zedudoz-wlr-portal.lock"

SWAY_CONFIG = f"""\
output HEADLESS-1 resolution {WIDTH}x{HEIGHT} position 0 0
output * bg #{BACKGROUND[0]:02x}{BACKGROUND[1]:02x}{BACKGROUND[2]:02x} solid_color
default_border none
default_floating_border none
focus_follows_mouse no
for_window [shell="xdg_shell"] floating enable
for_window [shell="xwayland"] floating enable
xwayland enable
"""

# A session bus that starts no service on demand, so that a portal exists
# only when the test starts one.
BUS_CONFIG = """\
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={runtime}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def test_user():
    """(uid, gid) the session runs as: the current user unless that is root,
    then an unprivileged user made here once."""
    if os.getuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home",
                        "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", TEST_USER],
                       check=False, capture_output=True)
        entry = pwd.getpwnam(TEST_USER)
    return entry.pw_uid, entry.pw_gid


def missing_tools():
    tools = ["sway", "swaymsg", "Xwayland", "grim", "wtype", "wl-paste", "dbus-daemon", "pipewire"]
    missing = [t for t in tools if not shutil.which(t)]
    if not POINTER_HELPER or not os.path.exists(POINTER_HELPER):
        missing.append("the virtual pointer helper (ZED_WL_POINTER)")
    return missing


class Session:
    """sway on the headless backend with output HEADLESS-1 at 1280 x 1024.
    portal: "full" starts pipewire, the wlr and gtk portal backends and
    xdg-desktop-portal; "none" starts no portal (the bus has none to start
    either)."""

    def __init__(self, portal="full", scale=1):
        self.portal = portal
        self.scale = scale
        self.procs = []
        self.keyboard = None
        self.pointer = None
        self.x_display = None
        self.uid, self.gid = test_user()

    # --- processes as the session's user ------------------------------------
    def env(self, extra=None):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CURRENT_DESKTOP": "sway",
            "XDG_SESSION_TYPE": "wayland",
            "WAYLAND_DISPLAY": self.wayland_display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
            "LANG": "C.UTF-8",
        }
        if self.x_display:
            env["DISPLAY"] = self.x_display
        for name in ("ZED_RENDERER", "ZED_DEBUG_FRAME_STATS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if extra:
            env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def popen(self, cmd, env=None, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", self.log)
        proc = subprocess.Popen(cmd, env=env or self.env(), cwd=self.home, user=self.uid,
                                group=self.gid, extra_groups=[], **kwargs)
        self.procs.append(proc)
        return proc

    def run(self, cmd, env=None, timeout=30, check=True):
        r = subprocess.run(cmd, env=env or self.env(), cwd=self.home, user=self.uid,
                           group=self.gid, extra_groups=[], capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError(f"{cmd} failed ({r.returncode}): {r.stderr.decode(errors='replace')}")
        return r

    # --- start and stop -------------------------------------------------------
    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="zedudoz-wl-")
        os.chmod(self.root, 0o755)
        self.runtime = os.path.join(self.root, "runtime")
        self.home = os.path.join(self.root, "home")
        for path in (self.runtime, self.home):
            os.mkdir(path, 0o700)
            os.chown(path, self.uid, self.gid)
        self.log = tempfile.TemporaryFile()
        self.wayland_display = None
        self.bus_address = None
        self.x_display = None
        self.portal_lock = None
        try:
            if self.portal == "full":
                self.portal_lock = open(WLR_SCREENSHOT_LOCK, "a")
                fcntl.flock(self.portal_lock, fcntl.LOCK_EX)
            self._start_sway()
            self._start_bus()
            if self.portal == "full":
                self._start_portal()
            self._start_input()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            harness.stop_process(proc, timeout=5)
            for pipe in (proc.stdin, proc.stdout):
                if pipe:
                    pipe.close()
        self.procs = []
        self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)
        if self.portal_lock:
            self.portal_lock.close()
            self.portal_lock = None

    def session_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-4000:]

    def _write(self, name, text):
        path = os.path.join(self.home, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        os.chown(path, self.uid, self.gid)
        return path

    def _start_sway(self):
        config = self._write("sway.conf", SWAY_CONFIG + f"output HEADLESS-1 scale {self.scale}\n")
        env = self.env({"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                        "WLR_RENDERER": "pixman", "WAYLAND_DISPLAY": None,
                        "DBUS_SESSION_BUS_ADDRESS": None})
        self.sway = self.popen(["sway", "-c", config], env=env)

        def socket():
            if self.sway.poll() is not None:
                raise AssertionError("sway exited: " + self.session_log())
            names = [n for n in os.listdir(self.runtime)
                     if n.startswith("wayland-") and not n.endswith(".lock")]
            return names[0] if names else None
        self.wayland_display = harness.wait_for(socket, timeout=30, what="sway's socket")
        harness.wait_for(lambda: self.run(["swaymsg", "-t", "get_outputs"], check=False,
                                          env=self.swaymsg_env()).returncode == 0,
                         timeout=30, what="sway to answer")

    def swaymsg_env(self):
        socks = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        return self.env({"SWAYSOCK": os.path.join(self.runtime, socks[0]) if socks else None})

    def swaymsg(self, *args):
        """swaymsg's answer (a command that matched nothing answers with an
        error, not a failure status)."""
        r = self.run(["swaymsg", *args], env=self.swaymsg_env(), check=False)
        return (r.stdout + r.stderr).decode()

    def tree(self):
        return json.loads(self.swaymsg("-t", "get_tree", "-r"))

    def _start_bus(self):
        config = self._write("bus.conf", BUS_CONFIG.format(runtime=self.runtime))
        bus = self.popen(["dbus-daemon", "--nofork", "--print-address=1", "--config-file", config],
                         stdout=subprocess.PIPE, text=True)
        self.bus_address = bus.stdout.readline().strip()
        if not self.bus_address:
            raise AssertionError("dbus-daemon gave no address: " + self.session_log())

    def bus_has(self, name):
        r = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      f"string:{name}"], check=False)
        return r.returncode == 0 and b"boolean true" in r.stdout

    def _start_portal(self):
        # xdg-desktop-portal-wlr writes every screenshot to this one file; one
        # left by another user would make every screenshot of ours fail.
        try:
            if os.stat(WLR_SCREENSHOT).st_uid != self.uid and os.getuid() == 0:
                os.unlink(WLR_SCREENSHOT)
        except FileNotFoundError:
            pass
        self.popen(["pipewire"])
        # The wlr backend gives up at once without pipewire.
        harness.wait_for(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")),
                         timeout=30, what="pipewire's socket")
        self.popen([f"{PORTAL_DIR}/xdg-desktop-portal-wlr"])
        self.popen([f"{PORTAL_DIR}/xdg-desktop-portal-gtk"])
        for name in ("org.freedesktop.impl.portal.desktop.wlr",
                     "org.freedesktop.impl.portal.desktop.gtk"):
            harness.wait_for(lambda n=name: self.bus_has(n), timeout=30, what=name)
        self.popen([f"{PORTAL_DIR}/xdg-desktop-portal", "--replace"])
        harness.wait_for(lambda: self.bus_has("org.freedesktop.portal.Desktop"), timeout=30,
                         what="xdg-desktop-portal")

    def _start_input(self):
        self.activate_keyboard()
        self.pointer = self.popen([POINTER_HELPER, str(WIDTH), str(HEIGHT)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._pointer_lock = threading.Lock()
        if self.pointer.stdout.readline().strip() != "ready":
            raise AssertionError("the virtual pointer did not start: " + self.session_log())

        def seat_ready():
            inputs = json.loads(self.swaymsg("-t", "get_inputs", "-r"))
            kinds = {i.get("type") for i in inputs}
            return "keyboard" in kinds and "pointer" in kinds
        harness.wait_for(seat_ready, timeout=30, what="the virtual keyboard and pointer")

    def activate_keyboard(self):
        """A virtual keyboard that stays, made the seat's active one: a client
        binds the keyboard only when the seat has one as it starts, and gets
        a keymap only from the active keyboard. Every wtype run makes its own
        keyboard active and leaves the seat without one when it exits; SDL
        2.26 then crashes on the modifiers that come without a keymap. So
        this runs before each program starts."""
        if self.keyboard:
            harness.stop_process(self.keyboard)
            self.procs.remove(self.keyboard)
        # A key press makes it active; then it sleeps for good.
        self.keyboard = self.popen(["wtype", "-k", "Shift_L", "-s", "100000000"])
        wchan = f"/proc/{self.keyboard.pid}/wchan"

        def sleeping():
            if self.keyboard.poll() is not None:
                raise AssertionError("wtype exited: " + self.session_log())
            with open(wchan) as f:
                return "nanosleep" in f.read()
        harness.wait_for(sleeping, timeout=30, what="the virtual keyboard's key")

    # --- input ------------------------------------------------------------------
    def pointer_command(self, line):
        with self._pointer_lock:
            self.pointer.stdin.write(line + "\n")
            self.pointer.stdin.flush()
            answer = self.pointer.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError(f"virtual pointer: {line!r} gave {answer!r}")

    def move(self, x, y):
        self.pointer_command(f"move {int(x)} {int(y)}")

    def click(self, button=1):
        self.pointer_command(f"click {button}")

    def down(self, button=1):
        self.pointer_command(f"down {button}")

    def up(self, button=1):
        self.pointer_command(f"up {button}")

    def keys(self, *args):
        """wtype with these arguments (a key: "-k", "Escape"; a chord:
        "-P", "Control_L", "-k", "c", "-p", "Control_L")."""
        self.run(["wtype", *args])

    # --- output -------------------------------------------------------------------
    def screenshot(self, x=0, y=0, width=WIDTH, height=HEIGHT):
        """A part of the layout as (width, height, rows of RGBA bytes), by grim."""
        path = os.path.join(self.home, "grim.png")
        self.run(["grim", "-t", "png", "-l", "0", "-g", f"{x},{y} {width}x{height}", path])
        try:
            return harness.read_png(path)
        finally:
            os.unlink(path)

    def pixel(self, x, y):
        return harness.pixel(self.screenshot(x, y, 1, 1)[2], 0, 0)[:3]

    def clipboard(self):
        r = self.run(["wl-paste", "--no-newline"], check=False, timeout=10)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else None

    def xwayland_display(self, timeout=30):
        """The session's X display for X11 clients under XWayland, as sway
        gives it to the programs it starts (once XWayland is up: asked
        again until then)."""
        if not self.x_display:
            path = os.path.join(self.home, "display")

            def display():
                if os.path.exists(path):
                    with open(path, encoding="utf-8") as f:
                        value = f.read().strip()
                    if value:
                        return value
                self.swaymsg("exec", f"echo \"$DISPLAY\" > {path}")
                return None
            self.x_display = harness.wait_for(display, timeout=timeout, interval=0.2,
                                              what="sway to tell its X display")
        return self.x_display


def windows(node, found=None):
    """Every window (con with a pid) of a sway tree, floating ones included."""
    if found is None:
        found = []
    if node.get("pid") and node.get("type") in ("con", "floating_con"):
        found.append(node)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        windows(child, found)
    return found


class WaylandProgram:
    """The real executable in a session: its own copy in a folder of the
    session's user, started with the given environment additions."""

    def __init__(self, session, extra_env=None, state=None):
        self.session = session
        self.dir = harness.ProgramDir()
        os.chmod(self.dir.path, 0o755)
        os.chown(self.dir.path, session.uid, session.gid)
        if state is not None:
            self.dir.write("state.txt", state)
            os.chown(self.dir.file("state.txt"), session.uid, session.gid)
        self.err = tempfile.TemporaryFile()
        session.activate_keyboard()
        self.proc = subprocess.Popen([self.dir.exe], env=session.env(extra_env), cwd=self.dir.path,
                                     user=session.uid, group=session.gid, extra_groups=[],
                                     stdout=subprocess.DEVNULL, stderr=self.err)

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode(errors="replace")[-4000:]

    def check_alive(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"the program ended with status {self.proc.returncode}: "
                                 + self.stderr())

    def window(self):
        """The program's sway window node, or None while it has none."""
        self.check_alive()
        for node in windows(self.session.tree()):
            if node.get("pid") == self.proc.pid and node.get("rect", {}).get("width", 0) > 0:
                return node
        return None

    def wait_window(self, timeout=30):
        return harness.wait_for(self.window, timeout=timeout, what="the program's window")

    def rect(self):
        r = self.wait_window()["rect"]
        return r["x"], r["y"], r["width"], r["height"]

    def to_screen(self, x, y, content=True):
        """A design-unit point (relative to the content block when content is
        true) as a point of the output layout."""
        wx, wy, w, h = self.rect()
        scale = max(min(w / 520.0, h / 330.0), 0.05)
        ox = round((w / scale - 520) * 0.5 * scale) / scale if content else 0
        oy = round(scale * ((h / scale - 330) * 0.5 + 32)) / scale if content else 0
        return int(wx + (x + ox) * scale), int(wy + (y + oy) * scale)

    def state_line(self, index):
        return self.dir.line("state.txt", index)

    def stop(self):
        harness.stop_process(self.proc)
        self.err.close()
        self.dir.cleanup()


PROGRAM_BACKGROUND = (30, 30, 28)


@contextlib.contextmanager
def program(session, extra_env=None, state=None):
    """The program once its window shows on the screen."""
    p = WaylandProgram(session, extra_env, state)
    try:
        x, y, _, _ = p.rect()
        harness.wait_for(lambda: p.check_alive() or session.pixel(x + 3, y + 3) == PROGRAM_BACKGROUND,
                         timeout=30, what="the program's window on the screen")
        yield p
    finally:
        p.stop()
