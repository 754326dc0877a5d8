#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Pursekin needs. Nothing else is downloaded.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools libqt6printsupport6 qt6-qpa-plugins libgl-dev qt6-svg-dev
    qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginewidgets6 qt6-charts-dev libqt6charts6
    libgtest-dev libgmock-dev googletest libbenchmark-dev libsqlite3-dev libexpat1-dev poppler-utils
    libofx-dev libcsv-dev libarchive-dev
    clang-14 libclang-rt-14-dev
    fonts-dejavu-core fonts-liberation
    xvfb xauth
    dpkg-dev file desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
