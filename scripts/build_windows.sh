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

# The machine's binary apt sources as "URI<TAB>SUITE<TAB>COMPONENTS<TAB>KEYRING"
# lines, from both the one-line and the deb822 formats.
machine_apt_sources() {
  local one_line=() deb822=() f
  [[ -f /etc/apt/sources.list ]] && one_line+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [[ -f $f ]] && one_line+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [[ -f $f ]] && deb822+=("$f"); done

  if [[ ${#one_line[@]} -gt 0 ]]; then
    awk '
      { sub(/#.*/, "") }
      $1 == "deb" {
        keyring = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { keyring = $i; sub(/.*signed-by=/, "", keyring); sub(/\]$/, "", keyring) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        comps = $(i + 2)
        for (k = i + 3; k <= NF; k++) comps = comps " " $k
        print $i "\t" $(i + 1) "\t" comps "\t" keyring
      }' "${one_line[@]}"
  fi

  if [[ ${#deb822[@]} -gt 0 ]]; then
    # Paragraphs of "Field: value"; indented continuation lines (an inline
    # key block) are skipped, so only a keyring path is carried over.
    local f
    for f in "${deb822[@]}"; do
      awk '
        function flush(   nu, ns, a, b, u, s) {
          if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
            nu = split(uris, u, /[ \t]+/); ns = split(suites, s, /[ \t]+/)
            for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++)
              if (u[a] != "" && s[b] != "") print u[a] "\t" s[b] "\t" comps "\t" keyring
          }
          types = uris = suites = comps = keyring = ""; enabled = "yes"
        }
        BEGIN { enabled = "yes" }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { next }
        {
          key = tolower($0); sub(/:.*/, "", key)
          value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "components") comps = value
          else if (key == "enabled") enabled = tolower(value)
          else if (key == "signed-by" && value ~ /^\//) keyring = value
        }
        END { flush() }' "$f"
    done
  fi
}

# deb-src entries for the suites of this Debian release that the machine
# already uses, so the sources come from the mirror its packages come from.
write_private_sources_list() {
  local out=$1 release
  release=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  [[ -n $release ]] || fail "cannot tell the Debian release from /etc/os-release"
  machine_apt_sources | awk -F '\t' -v release="$release" '
    $2 == release || index($2, release "-") == 1 || index($2, release "/") == 1 {
      line = "deb-src " ($4 == "" ? "" : "[signed-by=" $4 "] ") $1 " " $2 " " $3
      if (!(line in seen)) { seen[line] = 1; print line }
    }' >"$out"
  [[ -s $out ]] || fail "no apt source for Debian $release found to derive deb-src entries from"
}

apt_dir=$deps/apt
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)
private_apt_ready=0

prepare_private_apt() {
  [[ $private_apt_ready -eq 1 ]] && return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  write_private_sources_list "$apt_dir/sources.list"
  log "source index from:"
  sed 's/^/    /' "$apt_dir/sources.list"
  apt-get "${apt_opts[@]}" -qq update
  private_apt_ready=1
}

# Unpacks Debian source package $2 (with Debian's patches applied) into
# deps/src/$1. Tries the newest version first and falls back to older ones,
# because a mirror may list a version whose files it does not carry.
fetch_source() {
  local name=$1 package=$2
  local dest=$deps/src/$name downloads=$deps/downloads
  if [[ -d $dest ]]; then return 0; fi
  prepare_private_apt
  mkdir -p "$downloads"
  local versions version
  versions=$(apt-cache "${apt_opts[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -u -r -V)
  [[ -n $versions ]] || fail "no source package $package in the private index"
  for version in $versions; do
    local dsc=$downloads/${package}_${version#*:}.dsc
    if [[ ! -f $dsc ]]; then
      (cd "$downloads" && apt-get "${apt_opts[@]}" -qq source --download-only "$package=$version") \
        || { log "$package $version: download failed, trying an older version"; continue; }
    fi
    local unpacked=$downloads/$name.unpacked
    rm -rf "$unpacked"
    # apt has checked the files against the signed index already.
    (cd "$downloads" && dpkg-source --no-check -x "$dsc" "$unpacked" >/dev/null)
    printf '%s\n' "$version" >"$unpacked/.zed_source_version"
    mkdir -p "$deps/src"
    mv "$unpacked" "$dest"
    log "$package $version unpacked"
    return 0
  done
  fail "could not download any version of source package $package"
}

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
  log "imports: $(printf '%s ' $dlls)"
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
