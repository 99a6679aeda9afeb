#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and
# rendering tests, the end-to-end tests on Xvfb and on a headless sway
# session, and the Windows build with its self-test under Wine (all through
# CTest).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $ZED_BUILD_PACKAGES $ZED_TEST_PACKAGES

jobs="$(nproc)"
windows_exe=""
if [ "${ZED_SKIP_WINDOWS:-0}" != "1" ]; then
    "$root/scripts/build_windows.sh" "$root/build/windows"
    windows_exe="$root/build/windows/app/zedudoz.exe"
fi

# The Wayland tests' virtual pointer speaks a protocol from wlroots' sources.
"$root/scripts/wayland_protocols.sh" "$root/build/protocols"

build="$root/build/test"
"$root/scripts/css_reference.sh" "$build/css_reference"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZED_BUILD_TESTS=ON \
    -DZED_WINDOWS_EXE="$windows_exe" -DZED_WLR_PROTOCOL_DIR="$root/build/protocols" >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 900
