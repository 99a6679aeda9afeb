#!/usr/bin/env bash
# Cross-builds zedudoz.exe for 64-bit Windows: SDL2, FreeType and libpng from
# Debian's source packages into a static prefix, then the program itself,
# linked statically so it needs no DLL beyond those Windows ships.
#
#   scripts/build_windows.sh [BUILD_ROOT]     (default: build/windows)
#
# A dependency whose stamp exists in BUILD_ROOT/deps/prefix/stamps is not
# fetched or built again.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$(realpath -m "${1:-$repo/build/windows}")
deps=$build_root/deps
prefix=$deps/prefix
stamps=$prefix/stamps
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

log() { printf '[build_windows] %s\n' "$*"; }
fail() { printf '[build_windows] error: %s\n' "$*" >&2; exit 1; }

required_packages=(
  mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  libz-mingw-w64-dev dpkg-dev cmake ninja-build
  wine wine64 xvfb xauth time libgl1 libglx-mesa0 libgl1-mesa-dri
)

install_missing_packages() {
  local missing=() pkg
  for pkg in "${required_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    printf 'Missing Debian packages. As root, run:\n  apt-get update && apt-get install -y --no-install-recommends %s\n' \
      "${missing[*]}" >&2
    exit 1
  fi
  log "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# shellcheck source=debian_sources.sh
source "$repo/scripts/debian_sources.sh"

# Configures, builds and installs one CMake project into the prefix, its
# output in a log that is shown when it fails.
build_dependency() {
  local name=$1 package=$2
  shift 2
  if [[ -f $stamps/$name ]]; then
    log "$name: cached ($(cat "$stamps/$name"))"
    return 0
  fi
  fetch_source "$name" "$package"
  local src=$deps/src/$name bin=$deps/build/$name logfile=$deps/build/$name.log start=$SECONDS
  rm -rf "$bin"
  mkdir -p "$bin"
  log "$name: building"
  if ! {
    cmake -S "$src" -B "$bin" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_PREFIX_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF \
      "$@" &&
      cmake --build "$bin" -j"$jobs" &&
      cmake --install "$bin"
  } >"$logfile" 2>&1; then
    tail -n 60 "$logfile" >&2
    fail "$name failed to build (full log: $logfile)"
  fi
  mkdir -p "$stamps"
  cp "$src/.zed_source_version" "$stamps/$name"
  log "$name: installed in $((SECONDS - start)) s"
}

# Fails when the executable imports a DLL that Windows does not provide.
check_static_imports() {
  local exe=$1 dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }' | sort -u)
  log "imports: $(tr '\n' ' ' <<<"$dlls")"
  if grep -i -E '^(libgcc|libstdc|libwinpthread|zlib|libz|sdl2|libpng|libfreetype)' <<<"$dlls"; then
    fail "$exe depends on a DLL that is not part of Windows"
  fi
}

main() {
  local start=$SECONDS
  install_missing_packages
  mkdir -p "$prefix"

  build_dependency sdl2 libsdl2 \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON \
    -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF \
    -DSDL_AUDIO=OFF -DSDL_HAPTIC=OFF -DSDL_JOYSTICK=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_CCACHE=OFF
  # FreeType's bundled zlib copy exports the same symbols as libz.a, which
  # libpng needs anyway, so both use the system's static zlib.
  build_dependency freetype freetype \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build_dependency libpng libpng1.6 \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

  local app=$build_root/app
  log "zedudoz: configuring and building"
  cmake -S "$repo" -B "$app" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DZED_BUILD_TESTS=OFF >"$build_root/app-configure.log" 2>&1 \
    || { cat "$build_root/app-configure.log" >&2; fail "configuring zedudoz failed"; }
  cmake --build "$app" --target zedudoz -j"$jobs"

  local exe=$app/zedudoz.exe
  [[ -f $exe ]] || fail "no $exe after the build"
  check_static_imports "$exe"
  log "built $exe ($(stat -c %s "$exe") bytes) in $((SECONDS - start)) s"
}

main
