#!/usr/bin/env bash
# Sets everything up and builds the Debian package build/packages/pursekin_<version>_amd64.deb.
# Install it with: sudo apt install ./build/packages/pursekin_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target pursekin
rm -rf "$root/build/packages"
(cd "$root/build" && cpack -G DEB)
ls "$root"/build/packages/pursekin_*.deb
