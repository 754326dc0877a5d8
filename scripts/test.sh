#!/usr/bin/env bash
# Sets everything up, builds Pursekin with its tests and runs the whole suite: all tests in a normal build, the
# Debian package built from that build and checked as installed, then all tests again (core and GUI, off screen)
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets over their corpora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

# GUI tests draw off screen; WebEngine refuses its sandbox as root.
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

# Neither the build nor any test may touch the user's real budget: every test works in a folder of its own.
real_data=${XDG_DATA_HOME:-$HOME/.local/share}/pursekin
data_state() {
    if [ -d "$real_data" ]; then (cd "$real_data" && find . -printf '%p %s %T@\n' | sort); else echo absent; fi
}
data_before=$(data_state)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPURSEKIN_WERROR=ON \
    -DPURSEKIN_BUILD_BENCH=ON
cmake --build "$root/build" -j "$jobs"
cmake --build "$root/build" --target check-format
# The tree's shape: the core's folders in layers, and no table written past the change path.
"$root/scripts/check-structure.sh" --sizes --functions --layers --writes
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 300
"$root/scripts/check-package.sh" "$root/build"
if [ "$(data_state)" != "$data_before" ]; then
    echo "The build or the tests changed $real_data (or Pursekin was used meanwhile)." >&2
    exit 1
fi

# A Release build (-O3) must build warning-free too: the optimiser inlines far more and GCC's flow warnings differ.
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPURSEKIN_WERROR=ON \
    -DPURSEKIN_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j "$jobs"

# The program and its GUI tests run under the sanitizers too. Leaks are checked in every test; the one test that
# starts WebEngine waives what Chromium itself does (tests/app/CMakeLists.txt says what and why).
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPURSEKIN_WERROR=ON \
    -DPURSEKIN_SANITIZE=ON
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" --timeout 600

# The fuzz targets replay their committed corpora, each input once (no fuzzing), under both sanitizers: every
# loader still takes or refuses the hand-picked and once-troublesome inputs cleanly. Only the targets are built.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPURSEKIN_WERROR=ON -DPURSEKIN_FUZZ=ON -DPURSEKIN_BUILD_APP=OFF -DPURSEKIN_BUILD_TESTS=OFF
cmake --build "$root/build-fuzz" -j "$jobs" --target fuzzers
for corpus in "$root"/fuzz/corpus/*/; do
    "$root/build-fuzz/fuzz/$(basename "$corpus")_fuzzer" "$corpus"*
done
