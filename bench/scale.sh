#!/usr/bin/env bash
# The scale table: start-up to a shown, idle main window, opening the expense screen (first after start-up, again
# with its table unchanged, again after another program changed it), the first, second and third edit saved and the
# screen filled again, and the peak memory, at 10k and 100k expenses (and 1M with --with-1m), each run REPS times
# (5 unless set) off screen and with a real window under Xvfb, printed as medians of real and CPU time.
#
#   bash bench/scale.sh [build dir] [--with-1m]
set -euo pipefail

build=build
with1m=0
for arg in "$@"; do
    case "$arg" in
    --with-1m) with1m=1 ;;
    *) build=$arg ;;
    esac
done
reps=${REPS:-5}
timer="$build/bench/pursekin_startup_time"
root=${PURSEKIN_BENCH_DIR:-${TMPDIR:-/tmp}}/pursekin-scale
sizes=(10000 100000)
if [[ $with1m == 1 ]]; then
    sizes+=(1000000)
fi

xvfb_pid=
cleanup() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT

display=
if command -v Xvfb >/dev/null; then
    display=:$((90 + RANDOM % 9))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
else
    echo "Xvfb is not installed (scripts/install-deps.sh installs it): real-window figures are left out" >&2
fi

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'); real / CPU ms"

printf '%-9s %-10s %16s %16s %16s %16s %16s %16s %16s %8s\n' expenses window "start-up" "first open" \
    "open unchanged" "open changed" "edit 1" "edit 2" "edit 3" "peak MB"
for n in "${sizes[@]}"; do
    folder="$root/$n"
    rm -rf "$folder"
    "$timer" prepare "$folder" "$n" >/dev/null
    kinds=(offscreen)
    if [[ -n $display ]]; then
        kinds+=(xcb)
    fi
    for kind in "${kinds[@]}"; do
        runs=$(mktemp)
        # One run first to fill the file cache, as a second start would find it.
        for ((i = 0; i <= reps; i++)); do
            # Each run saves the table: a table read within three seconds of its file's last change is compared
            # byte for byte when a screen opens, where a start-up the next morning finds the stamps settled.
            sleep 3.5
            line=$(DISPLAY=$display QT_QPA_PLATFORM=$kind "$timer" "$folder" scale 2>/dev/null | grep startup_ms)
            if ((i > 0)); then
                echo "$line" >>"$runs"
            fi
        done
        field() { grep -oE "(^| )$1=[0-9.]*" "$runs" | cut -d= -f2 | median; }
        pair() { echo "$(field "$1_ms") / $(field "$1_cpu_ms")"; }
        printf '%-9s %-10s %16s %16s %16s %16s %16s %16s %16s %8s\n' "$n" "$kind" "$(pair startup)" "$(pair open)" \
            "$(pair reopen)" "$(pair changed)" "$(pair edit1)" "$(pair edit2)" "$(pair edit3)" "$(field peak_rss_mb)"
        rm -f "$runs"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
