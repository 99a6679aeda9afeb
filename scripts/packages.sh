# Sourced by the entry scripts: installs the Debian packages a step needs.
# As root it runs apt-get; otherwise it prints the exact command and fails.

ZED_BUILD_PACKAGES="cmake make g++ pkg-config libsdl2-dev libfreetype-dev libpng-dev \
libx11-dev libxrandr-dev libxext-dev libxfixes-dev libxi-dev libgl-dev libgles-dev libegl-dev \
libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core libfontconfig-dev \
libsystemd-dev"
ZED_RUN_PACKAGES="xvfb xauth"
# adwaita-icon-theme: a cursor theme, whose cursors the end-to-end tests tell by name.
ZED_TEST_PACKAGES="googletest libgtest-dev python3 xvfb xauth xdotool xclip x11-utils x11-apps \
openbox util-linux procps desktop-file-utils appstream man-db dpkg-dev file passwd dbus \
dbus-user-session sway xwayland grim wtype wl-clipboard pipewire xdg-desktop-portal \
xdg-desktop-portal-wlr xdg-desktop-portal-gtk libwayland-dev libwayland-bin adwaita-icon-theme"
# Making the release packages (scripts/package.sh).
ZED_PACKAGE_PACKAGES="dpkg-dev file"

# Installs every named package that is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    if [ -z "${ZED_APT_UPDATED:-}" ]; then
        apt-get update -q >/dev/null
        export ZED_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
        >/dev/null
}
