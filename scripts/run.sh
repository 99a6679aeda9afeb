#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it with
# the given arguments. Without a display and without arguments it runs the
# self-test on a virtual X server instead, on a copy of the program, so
# that the user's saved colors are left alone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $ZED_BUILD_PACKAGES $ZED_RUN_PACKAGES

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZED_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zedudoz
echo "Program: $build/zedudoz" >&2

# Earlier builds kept the state beside the executable, where removing build/
# deletes it; such files move to the per-user folder (kept beside it under
# another name when that folder has its own already).
user_dir="${XDG_CONFIG_HOME:-$HOME/.config}/zedudoz"
for name in state.txt palette.txt; do
    [ -f "$build/$name" ] || continue
    mkdir -p "$user_dir" && chmod 700 "$user_dir"
    if [ -e "$user_dir/$name" ]; then
        mv -n "$build/$name" "$user_dir/$name.from-build"
    else
        mv -n "$build/$name" "$user_dir/$name"
    fi
    echo "Moved $build/$name to $user_dir" >&2
done

if [ $# -gt 0 ] || [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/zedudoz" "$@"
fi
shots="${ORL_SMOKE_DIR:-$root/build/screenshots}"
mkdir -p "$shots"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
cp "$build/zedudoz" "$copy/"
echo "No DISPLAY: running the self-test on a virtual X server."
ORL_SMOKE_DIR="$shots" xvfb-run -a -s "-screen 0 1280x1024x24" "$copy/zedudoz"
echo "Screenshots: $shots"
