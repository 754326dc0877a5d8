#!/usr/bin/env bash
# Sets everything up, builds Pursekin and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPURSEKIN_BUILD_TESTS=OFF
cmake --build "$root/build" --target pursekin
exec "$root/build/bin/pursekin" "$@"
