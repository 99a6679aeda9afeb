"""The program installed as an application: cmake --install into a DESTDIR
(the files, the desktop entry, AppStream metadata, manual page and icons,
each checked by its own validator), the .deb that cpack makes installed
with apt-get and started, and the Windows .zip started under Wine."""

import fcntl
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUILD_DIR = os.path.dirname(os.path.abspath(harness.EXE))
WINDOWS_EXE = os.environ.get("ZED_WINDOWS_EXE", "")
ICON_SIZES = [16, 32, 48, 64, 128, 256, 512]
INSTALLED = sorted(
    ["usr/bin/zedudoz", "usr/share/applications/zedudoz.desktop",
     "usr/share/metainfo/io.github.zedudoz.Zedudoz.metainfo.xml", "usr/share/man/man1/zedudoz.1"]
    + [f"usr/share/icons/hicolor/{n}x{n}/apps/zedudoz.png" for n in ICON_SIZES])
SMOKE_LINE = b"smoke test ok: 5 screenshots, system font: true\n"


def run(cmd, **kwargs):
    return subprocess.run(cmd, capture_output=True, timeout=300, **kwargs)


class Install(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zedudoz-install-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_cmake_install_into_a_destdir(self):
        dest = os.path.join(self.tmp, "dest")
        result = run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"],
                     env={**os.environ, "DESTDIR": dest})
        self.assertEqual(result.returncode, 0, result.stderr)
        files = sorted(os.path.relpath(os.path.join(d, f), dest)
                       for d, _, names in os.walk(dest) for f in names)
        self.assertEqual(files, INSTALLED)
        share = os.path.join(dest, "usr", "share")
        desktop = run(["desktop-file-validate", os.path.join(share, "applications", "zedudoz.desktop")])
        self.assertEqual(desktop.returncode, 0, desktop.stdout + desktop.stderr)
        self.assertNotIn(b"error", desktop.stdout.lower())
        with open(os.path.join(share, "applications", "zedudoz.desktop")) as f:
            entry = f.read()
        for line in ("Categories=Graphics;Utility;", "StartupWMClass=zedudoz", "Name=Pick a color",
                     "Exec=zedudoz pick"):
            self.assertIn(line + "\n", entry)
        metainfo = run(["appstreamcli", "validate", "--no-net",
                        os.path.join(share, "metainfo", "io.github.zedudoz.Zedudoz.metainfo.xml")])
        self.assertEqual(metainfo.returncode, 0, metainfo.stdout + metainfo.stderr)
        page = run(["man", "--warnings", "-l", os.path.join(share, "man", "man1", "zedudoz.1")],
                   env={**os.environ, "MANPAGER": "cat", "MANWIDTH": "80"})
        self.assertEqual((page.returncode, page.stderr), (0, b""))
        self.assertIn(b"NAME zedudoz - choose, inspect and convert colors", b" ".join(page.stdout.split()))
        for n in ICON_SIZES:
            icon = os.path.join(share, "icons", "hicolor", f"{n}x{n}", "apps", "zedudoz.png")
            self.assertEqual(harness.png_size(icon), (n, n))
        # The picture, not an empty square: the centre of the largest is opaque.
        _, _, rows = harness.read_png(os.path.join(share, "icons", "hicolor", "512x512", "apps",
                                                   "zedudoz.png"))
        self.assertGreater(harness.pixel(rows, 256, 256)[3], 200)
        self.assertEqual(harness.pixel(rows, 0, 0)[3], 0)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("apt-get") and shutil.which("cpack"),
                         "installing a package needs root and apt-get")
    def test_deb_installs_with_apt_and_the_installed_program_starts(self):
        result = run(["cpack", "-G", "DEB", "-B", self.tmp], cwd=BUILD_DIR)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        (deb,) = glob.glob(os.path.join(self.tmp, "zedudoz_*.deb"))
        fields = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.decode()
        for package in ("libsdl2-2.0-0", "libfreetype6", "libpng16-16", "libfontconfig1", "libx11-6"):
            self.assertIn(package, fields)
        # The package is installed machine-wide: test runs of other
        # checkouts on the same machine take turns.
        turn = open(os.path.join(tempfile.gettempdir(), "zedudoz-deb-test.lock"), "w")
        self.addCleanup(turn.close)
        fcntl.flock(turn, fcntl.LOCK_EX)
        env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        # A run stopped while dpkg was unpacking leaves it marked interrupted,
        # and apt-get then refuses to install anything until it is finished.
        run(["dpkg", "--configure", "-a"], env=env)
        # Another apt-get on the machine makes this one wait, not fail.
        result = run(["apt-get", "install", "-y", "-q", "--no-install-recommends",
                      "-o", "DPkg::Lock::Timeout=240", "./" + os.path.basename(deb)],
                     cwd=self.tmp, env=env)
        self.addCleanup(run, ["apt-get", "purge", "-y", "-q", "-o", "DPkg::Lock::Timeout=240",
                              "zedudoz"], env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(run(["/usr/bin/zedudoz", "--version"]).stdout, b"v1.0.1-orchid-edition\n")
        config = os.path.join(self.tmp, "config")
        shots = os.path.join(self.tmp, "shots")
        os.mkdir(shots)
        with harness.XServer() as x:
            result = run(["/usr/bin/zedudoz"],
                         env=x.env({"ORL_SMOKE_DIR": shots, "XDG_CONFIG_HOME": config}))
        self.assertEqual((result.returncode, result.stdout), (0, SMOKE_LINE), result.stderr)
        self.assertEqual(len(os.listdir(shots)), 5)
        self.assertFalse(os.path.exists(config))

    @unittest.skipUnless(WINDOWS_EXE, "the Windows build was not requested")
    def test_windows_zip_holds_the_program_and_starts_under_wine(self):
        app = os.path.dirname(os.path.abspath(WINDOWS_EXE))
        result = run(["cpack", "-G", "ZIP", "-B", self.tmp], cwd=app)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        (archive,) = glob.glob(os.path.join(self.tmp, "zedudoz-*-windows-x86_64.zip"))
        with zipfile.ZipFile(archive) as z:
            names = sorted(z.namelist())
            top = names[0].split("/")[0]
            self.assertEqual(names, [f"{top}/README.txt", f"{top}/zedudoz.exe"])
            # Unpacked beside the build, where its Wine prefix is kept between runs.
            unpacked = os.path.join(os.path.dirname(app), "zip_check")
            shutil.rmtree(os.path.join(unpacked, top), ignore_errors=True)
            z.extractall(unpacked)
        exe = os.path.join(unpacked, top, "zedudoz.exe")
        script = os.path.join(harness.SOURCE_DIR, "scripts", "wine_selftest.sh")
        env = dict(os.environ)
        env.pop("ZED_RENDERER", None)
        result = subprocess.run([script, exe], capture_output=True, timeout=900, env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        # Where it keeps its state: beside itself in the unpacked folder; in
        # %APPDATA% when that folder is read-only (a mount namespace of its
        # own, with a wineserver of its own, the prefix left writable).
        folder = os.path.dirname(exe)
        env.update({"WINEPREFIX": os.path.join(folder, "wineprefix"), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml="})

        def help_line(wrap=()):
            run(["wineserver", "-w"], env=env)
            out = run([*wrap, "wine", exe, "--help"], env=env).stdout.decode(errors="replace")
            return [line for line in out.splitlines() if "kept in" in line]
        self.assertEqual(help_line(), ["Colors and settings are kept in Z:" + folder.replace("/", "\\")
                                       + " (a portable copy: beside the program)"])
        read_only = ('mount --bind "$1" "$1" && mount --bind "$1/wineprefix" "$1/wineprefix" && '
                     'mount -o remount,bind,ro "$1" && shift && exec "$@"')
        lines = help_line(["unshare", "-m", "sh", "-c", read_only, "sh", folder])
        run(["wineserver", "-w"], env=env)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"kept in C:\\users\\[^\\]+\\AppData\\Roaming\\Zedudoz$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
