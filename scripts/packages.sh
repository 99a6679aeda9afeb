# shellcheck shell=bash
# Sourced by the entry scripts: installs the Debian packages a step needs.
# As root it runs apt-get; otherwise it prints the exact command and fails.
# The package lists are read by the scripts that source this file.
# shellcheck disable=SC2034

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
# The test script's second compiler, the Arm cross build with its emulator,
# and the shell script check.
ZED_CHECK_PACKAGES="clang g++-aarch64-linux-gnu qemu-user shellcheck"
# The libraries of the Arm build: Debian's arm64 packages beside the
# machine's own (multiarch).
ZED_ARM64_PACKAGES="libsdl2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 libx11-dev:arm64 \
libxrandr-dev:arm64 libxext-dev:arm64 libxfixes-dev:arm64 libxi-dev:arm64 libgl-dev:arm64 \
libgles-dev:arm64 libegl-dev:arm64 libfontconfig-dev:arm64 libsystemd-dev:arm64"

# Adds arm64 to dpkg's architectures (once) and installs the Arm build's
# libraries.
ensure_arm64_packages() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "The Arm build needs Debian's arm64 packages. Add them with:" >&2
            echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update" >&2
            exit 1
        fi
        dpkg --add-architecture arm64
        unset ZED_APT_UPDATED
    fi
    # shellcheck disable=SC2086
    ensure_packages $ZED_ARM64_PACKAGES
}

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
    # Waits for another apt-get on the machine rather than failing at once.
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
        "${missing[@]}" \
        >/dev/null
}
