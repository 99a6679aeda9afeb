#!/bin/sh
# Builds the benchmarks in Release at -O2 and runs them with repetitions, so
# that the median and the spread show. Usage: scripts/bench.sh [group]
# where group is the first part of the benchmark names (for example "color",
# or "frame" for one frame of the window's own work, for the software
# renderer's drawing of a whole frame and for the end of a drag frame on
# Mesa's software GL, which open a window on a private Xvfb display, or "idle" for the program's idle CPU, startup time
# and memory next to gcolor3 and Gpick, or "drag" for a drag of the OKLCH
# lightness slider at four window sizes next to gcolor3's drag in its
# triangle, on the software renderer and on OpenGL; the last two install what
# they need with apt-get when run as root); without it every group runs.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
group=${1:-}

configure() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DZED_BUILD_BENCH=ON -DZED_BUILD_TESTS=OFF >/dev/null
}

# Installs the Debian packages among the arguments that are missing (asked
# as packages.sh does: dpkg -s calls a package with an arm64 twin ambiguous).
need_packages() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $package"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "bench.sh $group: missing packages:$missing (run as root to install them)" >&2
        exit 1
    fi
    apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}

run_idle() {
    need_packages gcolor3 gpick xdotool xvfb libgl1-mesa-dri
    configure
    cmake --build "$build" -j8 --target zedudoz
    python3 "$root/bench/idle_compare.py" "$build/zedudoz" 3
}

run_drag() {
    # The drag driver's X extensions are found when the build is configured.
    need_packages gcolor3 xdotool xvfb x11-apps libgl1-mesa-dri libxtst-dev libxdamage-dev
    configure
    cmake --build "$build" -j8 --target zedudoz drag_driver
    python3 "$root/bench/drag_compare.py" "$build/zedudoz" "$build/bench/drag_driver" 3
}

case "$group" in
    idle) run_idle; exit 0 ;;
    drag) run_drag; exit 0 ;;
esac

configure

cmake --build "$build" -j8 --target zedudoz_bench bench_frame bench_soft_frame bench_gl_frame

options="--benchmark_repetitions=10 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true"

if [ "$group" != frame ]; then
    filter='.*'
    if [ -n "$group" ]; then
        filter="^$group/"
    fi
    # shellcheck disable=SC2086
    "$build/bench/zedudoz_bench" --benchmark_filter="$filter" $options
fi

if [ -z "$group" ] || [ "$group" = frame ]; then
    # The frame benchmark writes the state file beside itself; run it there.
    cd "$build/bench"
    # shellcheck disable=SC2086
    "$root/tests/with_xvfb.sh" ./bench_frame $options
    # shellcheck disable=SC2086
    "$root/tests/with_xvfb.sh" ./bench_soft_frame $options
    # On OpenGL where that is Mesa's software driver (llvmpipe).
    # shellcheck disable=SC2086
    LIBGL_ALWAYS_SOFTWARE=1 "$root/tests/with_xvfb.sh" ./bench_gl_frame $options
fi

if [ -z "$group" ]; then
    run_idle
    run_drag
fi
