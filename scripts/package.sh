#!/usr/bin/env bash
# Makes the release packages into build/packages/: the Debian package of a
# Release build (cpack, with the dependencies dpkg-shlibdeps reads from the
# executable) and the portable Windows .zip of the cross build (the
# executable and a README).
#
#   scripts/package.sh            both
#   ZED_SKIP_WINDOWS=1 scripts/package.sh   the .deb only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $ZED_BUILD_PACKAGES $ZED_PACKAGE_PACKAGES

out="$root/build/packages"
mkdir -p "$out"

build="$root/build/package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZED_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)

if [ "${ZED_SKIP_WINDOWS:-0}" != "1" ]; then
    "$root/scripts/build_windows.sh" "$root/build/windows"
    (cd "$root/build/windows/app" && cpack -G ZIP -B "$out" >/dev/null)
fi
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb "$out"/*.zip 2>/dev/null
