#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it.
# Without a display it runs the self-test on a virtual X server instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $ZED_BUILD_PACKAGES $ZED_RUN_PACKAGES

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZED_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zedudoz

if [ -n "${DISPLAY:-}" ]; then
    exec "$build/zedudoz" "$@"
fi
shots="${ORL_SMOKE_DIR:-$root/build/screenshots}"
mkdir -p "$shots"
echo "No DISPLAY: running the self-test on a virtual X server."
ORL_SMOKE_DIR="$shots" xvfb-run -a -s "-screen 0 1280x1024x24" "$build/zedudoz"
echo "Screenshots: $shots"
