#!/usr/bin/env bash
# Copies the protocol description that the Wayland tests' pointer helper
# speaks (zwlr_virtual_pointer_unstable_v1) out of Debian's wlroots source
# package into OUT_DIR. Nothing is fetched when OUT_DIR already holds it.
#
#   scripts/wayland_protocols.sh OUT_DIR
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:?usage: wayland_protocols.sh OUT_DIR}")
deps=$out/deps
protocol=wlr-virtual-pointer-unstable-v1.xml

log() { printf '[wayland_protocols] %s\n' "$*"; }
fail() { printf '[wayland_protocols] error: %s\n' "$*" >&2; exit 1; }

[[ -f $out/$protocol ]] && exit 0
# shellcheck source=debian_sources.sh
source "$repo/scripts/debian_sources.sh"
fetch_source wlroots wlroots
[[ -f $deps/src/wlroots/protocol/$protocol ]] || fail "the wlroots sources hold no protocol/$protocol"
cp "$deps/src/wlroots/protocol/$protocol" "$out/$protocol.part"
mv "$out/$protocol.part" "$out/$protocol"
log "$protocol copied"
