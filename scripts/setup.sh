#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
# Runs as root, or through sudo when it is available.
set -euo pipefail

packages=(
    cmake g++ make pkgconf clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-webengine-dev
    qt6-multimedia-dev
    qt6-translations-l10n qt6-gtk-platformtheme qt6-qpa-plugins qt6-wayland
    libbenchmark-dev
    libopencv-core-dev libopencv-imgproc-dev
    fonts-wqy-microhei
    xvfb xauth xdotool appstream desktop-file-utils imagemagick python3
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
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
