#!/usr/bin/env bash
# Runs the self-test of a cross-built zedudoz.exe under Wine on a private X
# server and checks what it leaves behind: exit status 0, exactly the five
# screenshots as 520 x 330 PNG files, and the result line on standard output.
#
#   scripts/wine_selftest.sh EXE
#
# The Wine prefix lives beside the executable (EXE's folder/wineprefix) and
# is created on the first run. Set ZED_SCREENSHOTS_OUT to a folder to keep a
# copy of the screenshots.
set -euo pipefail

[[ $# -eq 1 ]] || { echo "usage: $0 EXE" >&2; exit 2; }
exe=$(realpath "$1")
[[ -f $exe ]] || { echo "wine_selftest: no such file: $1" >&2; exit 2; }

run_timeout=240
expected_files=(CMYK.png LAB.png MUNSELL.png RGBA.png YUV.png)
expected_width=520
expected_height=330
line_pattern='smoke test ok: 5 screenshots, system font: (true|false)'

for tool in wine wineboot wineserver winepath xvfb-run; do
  command -v "$tool" >/dev/null || {
    echo "wine_selftest: $tool is missing; scripts/build_windows.sh installs it" >&2
    exit 2
  }
done

WINEPREFIX=$(dirname "$exe")/wineprefix
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: the prompts to install them would wait forever.
export WINEDLLOVERRIDES="mscoree,mshtml="

fail_count=0
check() {
  local ok=$1 what=$2
  if [[ $ok == yes ]]; then
    printf '  ok    %s\n' "$what"
  else
    printf '  FAIL  %s\n' "$what"
    fail_count=$((fail_count + 1))
  fi
}

# Prints "WIDTH HEIGHT" of a PNG file, or nothing when it is not one: the
# 8-byte signature, then the IHDR chunk with big-endian width and height.
png_size() {
  local bytes
  read -r -a bytes < <(od -An -v -tu1 -N24 "$1" | tr -s ' \n' '  ')
  [[ ${#bytes[@]} -eq 24 ]] || return 0
  [[ "${bytes[*]:0:8}" == "137 80 78 71 13 10 26 10" ]] || return 0
  [[ "${bytes[*]:12:4}" == "73 72 68 82" ]] || return 0
  local width=$(((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]))
  local height=$(((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]))
  printf '%d %d\n' "$width" "$height"
}

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/zed-wine-selftest.XXXXXX")
# shellcheck disable=SC2317  # called by the trap
cleanup() { rm -rf "$run_dir"; }
trap cleanup EXIT

# One run at a time per prefix: a shared wineserver would tie two runs together.
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "wine_selftest: creating the Wine prefix $WINEPREFIX"
  init_start=$SECONDS
  for attempt in 1 2 3; do
    # The shell's status is wineserver's, which says nothing of wineboot:
    # the prefix itself tells whether this attempt made it.
    xvfb-run -a sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
    [[ -f $WINEPREFIX/system.reg ]] && break
  done
  [[ -f $WINEPREFIX/system.reg ]] || { echo "wine_selftest: FAIL: wineboot did not create the prefix" >&2; exit 1; }
  echo "wine_selftest: prefix ready in $((SECONDS - init_start)) s"
fi

# A copy of the program in a fresh folder, so the state and palette files it
# keeps beside itself start out absent on every run.
cp "$exe" "$run_dir/zedudoz.exe"
shots=$run_dir/screenshots
mkdir "$shots"
windows_shots=$(winepath -w "$shots" 2>/dev/null)
# winepath started a wineserver with no display; a program that joined it
# could not open a window.
wineserver -w
[[ -n $windows_shots ]] || { echo "wine_selftest: FAIL: winepath could not map $shots" >&2; exit 1; }

stdout_file=$run_dir/stdout.txt
stderr_file=$run_dir/stderr.txt
time_file=$run_dir/time.txt
export ORL_SMOKE_DIR=$windows_shots
export ZED_WINE_TIMEOUT=$run_timeout

echo "wine_selftest: running $exe (ORL_SMOKE_DIR=$windows_shots)"
xvfb_log=$run_dir/xvfb-run.txt
# xvfb-run -a can pick the same display number as an X server starting at
# the same moment; its Xvfb then fails to start and the run is tried again.
for attempt in 1 2 3; do
  status=0
  # wineserver -w inside the X session lets Wine's helper processes end before
  # the server goes away; on a timeout wineserver -k ends this prefix's processes.
  # The inner script's variables belong to its own shell.
  # shellcheck disable=SC2016
  (cd "$run_dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh -c '
    /usr/bin/time -v -o "$1" timeout "$ZED_WINE_TIMEOUT" wine "$2" >"$3" 2>"$4"
    status=$?
    [ "$status" -eq 124 ] && wineserver -k
    wineserver -w
    exit "$status"' sh "$time_file" "$run_dir/zedudoz.exe" "$stdout_file" "$stderr_file") \
    2>"$xvfb_log" || status=$?
  grep -q 'Xvfb failed to start' "$xvfb_log" || break
  echo "wine_selftest: Xvfb did not start (attempt $attempt)"
done
cat "$xvfb_log" >&2

echo "wine_selftest: checks"
if [[ $status -eq 124 ]]; then
  check no "finished within ${run_timeout} s"
else
  check "$([[ $status -eq 0 ]] && echo yes || echo no)" "exit status 0 (got $status)"
fi

mapfile -t found < <(cd "$shots" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort)
check "$([[ "${found[*]}" == "${expected_files[*]}" ]] && echo yes || echo no)" \
  "exactly ${expected_files[*]} (found: ${found[*]:-none})"
for name in "${expected_files[@]}"; do
  [[ -f $shots/$name ]] || continue
  size=$(png_size "$shots/$name")
  check "$([[ $size == "$expected_width $expected_height" ]] && echo yes || echo no)" \
    "$name is a ${expected_width} x ${expected_height} PNG (got: ${size:-not a PNG})"
done

# The line ends in a bare line feed, as on Linux.
result_line=$(grep -a -m1 -x -E "${line_pattern}" "$stdout_file" || true)
check "$([[ -n $result_line ]] && echo yes || echo no)" \
  "standard output has the line \"smoke test ok: 5 screenshots, system font: true|false\""
if [[ -n $result_line ]]; then
  printf '        line: %s\n' "$result_line"
fi

if [[ -s $time_file ]]; then
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$time_file")
  user=$(awk -F': ' '/User time/ { print $2 }' "$time_file")
  system=$(awk -F': ' '/System time/ { print $2 }' "$time_file")
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  echo "wine_selftest: start to exit ${elapsed}, CPU ${cpu} s (user ${user} s, system ${system} s)"
fi

if [[ -n ${ZED_SCREENSHOTS_OUT:-} ]]; then
  mkdir -p "$ZED_SCREENSHOTS_OUT"
  cp "$shots"/*.png "$ZED_SCREENSHOTS_OUT"/ 2>/dev/null || true
  echo "wine_selftest: screenshots copied to $ZED_SCREENSHOTS_OUT"
fi

if [[ $fail_count -eq 0 ]]; then
  echo "wine_selftest: PASS"
  exit 0
fi
echo "wine_selftest: standard output:"
sed 's/^/    /' "$stdout_file"
echo "wine_selftest: standard error:"
sed 's/^/    /' "$stderr_file"
echo "wine_selftest: FAIL ($fail_count check(s))"
exit 1
