#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/fuzz_*.cpp) with clang, ASan and UBSan
# into build-fuzz/ and runs each for the given number of seconds (default
# 300), keeping a corpus per target under build-fuzz/corpus/. A target's
# dictionary fuzz/<target>.dict is used when it exists. Exits non-zero when
# any target finds a fault; its input is saved under build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-300}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZED_BUILD_FUZZ=ON -DZED_BUILD_PROGRAM=OFF -DZED_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

status=0
found=0
for target in "$build"/fuzz/fuzz_*; do
    if [ ! -x "$target" ] || [ ! -f "$target" ]; then continue; fi
    name="$(basename "$target")"
    found=1
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/")
    if [ -f "$root/fuzz/$name.dict" ]; then
        args+=(-dict="$root/fuzz/$name.dict")
    fi
    log="$build/$name.log"
    echo "== $name: $seconds s"
    if "$target" "${args[@]}" "$corpus" >"$log" 2>&1; then
        result="ok"
    else
        result="FAILED (see $log and $artifacts)"
        status=1
    fi
    runs="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)"
    echo "== $name: ${runs:-?} executions, $result"
done
if [ "$found" = 0 ]; then
    echo "no fuzz targets were built" >&2
    exit 1
fi
exit "$status"
