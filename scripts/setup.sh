#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
# Runs as root, or through sudo when it is available; otherwise says what to install and
# fails.
set -euo pipefail

packages=(
    cmake g++ make pkgconf clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-webengine-dev qt6-declarative-dev
    qt6-multimedia-dev
    qt6-translations-l10n qt6-gtk-platformtheme qt6-qpa-plugins qt6-wayland
    libbenchmark-dev
    libopencv-core-dev libopencv-imgproc-dev libopencv-photo-dev
    opencv-doc lomiri-wallpapers-20.04
    clang libclang-rt-14-dev
    fonts-wqy-microhei
    xvfb xauth xdotool x11-utils appstream desktop-file-utils imagemagick python3
    dpkg-dev file lintian
    passwd util-linux
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        {
            echo "These Debian packages are missing: ${missing[*]}"
            echo "Installing them needs root, and sudo is not available."
            echo "Either run this command again as root (for example through su -c),"
            echo "or have an administrator install them with:"
            echo "    apt-get install ${missing[*]}"
        } >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
