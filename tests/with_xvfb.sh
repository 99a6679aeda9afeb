#!/usr/bin/env bash
# Runs a command on a private Xvfb display. The server picks a free display
# number itself (-displayfd), so parallel runs never collide.
set -euo pipefail
fifo_dir="$(mktemp -d)"
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
# -noreset: the server would reset whenever its last client leaves and drop
# a connection that arrives meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
xvfb_pid=$!
for _ in $(seq 1 300); do
    [ -s "$fifo_dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$fifo_dir/log" >&2; exit 1; }
    sleep 0.1
done
display="$(head -n1 "$fifo_dir/display")"
[ -n "$display" ] || { echo "Xvfb did not report a display" >&2; exit 1; }
DISPLAY=":$display" "$@"
