#!/usr/bin/env bash
# Installs culori, the test-only reference the CSS color tests compare the
# converter with, into DIR (a build folder). Node and npm come from Debian's
# packages; the program itself never uses them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
ensure_packages nodejs
command -v npm >/dev/null || ensure_packages npm

if [ -f "$dir/node_modules/culori/package.json" ] &&
    cmp -s "$root/tests/css/package.json" "$dir/package.json"; then
    exit 0
fi
mkdir -p "$dir"
cp "$root/tests/css/package.json" "$dir/package.json"
# culori has no dependencies of its own and its version is pinned, so no lock
# file is needed.
(cd "$dir" && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
