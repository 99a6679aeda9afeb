#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and
# rendering tests, the end-to-end tests on Xvfb and on a headless sway
# session, and the Windows build with its self-test under Wine (all through
# CTest). Then the same code once more with Clang (unit and rendering tests;
# the end-to-end tests drive the GCC build), and the whole program
# cross-built for 64-bit Arm with its unit tests run under qemu-user
# (ZED_SKIP_ARM64=1 leaves that out). Our own code builds with warnings as
# errors.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $ZED_BUILD_PACKAGES $ZED_TEST_PACKAGES $ZED_CHECK_PACKAGES

jobs="$(nproc)"

echo "== shellcheck"
shellcheck -x -P SCRIPTDIR "$root/.ci/run" "$root"/scripts/*.sh "$root"/tests/*.sh

windows_exe=""
if [ "${ZED_SKIP_WINDOWS:-0}" != "1" ]; then
    "$root/scripts/build_windows.sh" "$root/build/windows"
    windows_exe="$root/build/windows/app/zedudoz.exe"
fi

# The Wayland tests' virtual pointer speaks a protocol from wlroots' sources.
"$root/scripts/wayland_protocols.sh" "$root/build/protocols"

echo "== GCC"
build="$root/build/test"
"$root/scripts/css_reference.sh" "$build/css_reference"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZED_BUILD_TESTS=ON \
    -DZED_WARNINGS_AS_ERRORS=ON -DZED_WINDOWS_EXE="$windows_exe" \
    -DZED_WLR_PROTOCOL_DIR="$root/build/protocols" >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 900)

echo "== Clang"
build_clang="$root/build/test-clang"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_clang" -DCMAKE_BUILD_TYPE=Release \
    -DZED_BUILD_TESTS=ON -DZED_BUILD_BENCH=ON -DZED_BUILD_FUZZ=ON -DZED_WARNINGS_AS_ERRORS=ON \
    >/dev/null
cmake --build "$build_clang" -j"$jobs"
# The crash-safety test's kills are timed by the scheduler, not the compiler:
# it runs in the GCC build only.
(cd "$build_clang" && ctest --output-on-failure -j"$jobs" --timeout 900 -E '^e2e_|^StoreCrashSafety\.')

if [ "${ZED_SKIP_ARM64:-0}" != "1" ]; then
    echo "== aarch64 (qemu-user)"
    ensure_arm64_packages
    build_arm="$root/build/test-aarch64"
    cmake -S "$root" -B "$build_arm" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DZED_BUILD_TESTS=ON -DZED_BUILD_PROGRAM=ON -DZED_WARNINGS_AS_ERRORS=ON \
        >/dev/null
    cmake --build "$build_arm" -j"$jobs"
    # Left to the native builds: the crash-safety test times its kills by the
    # host's fork and kill, which the emulator changes; the tests that change
    # to another user in a forked child, which qemu-user never finishes; and
    # the chart worker's tests, whose dozen chart fills take minutes there.
    (cd "$build_arm" && ctest --output-on-failure -j"$jobs" --timeout 300 \
        -E '^StoreCrashSafety\.|^StoreTextFile\.(FileWithoutReadPermissionIsUnreadableNotMissing|FailedWriteKeepsTheOldFileAndSaysWhy)$|^ChartFill\.')
fi
