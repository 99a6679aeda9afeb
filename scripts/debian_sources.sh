# shellcheck shell=bash
# Sourced by the scripts that build or read Debian source packages: unpacks a
# source package from the mirror the machine already uses, through a private
# apt configuration (the machine's own apt setup is left as it is).
#
# The caller sets `deps` (the folder for the private index, the downloads and
# the unpacked sources, in deps/src) and defines `log` and `fail`.
# shellcheck disable=SC2154 # deps is the caller's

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
