#!/usr/bin/env bash
# Builds the Debian package from an already built build folder (default: build/) and checks it as a user would meet
# it: the installed layout, the desktop entry and AppStream metainfo, `pursekin --version` and `--help`, and a first
# start of the installed program on an empty XDG_DATA_HOME.
#
# The first start is the real program, unchanged: there is no test-only option. On an empty data folder it makes
# the folder from the installed files, loads its tables and then waits, modally, for the user to accept the
# agreement. The check waits until the data folder holds everything start-up puts there while the program is still
# running (it has not crashed or ended), then ends it with SIGTERM; the lock it held dies with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
id=io.github.pursekin.Pursekin

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/packages/pursekin_*.deb)
echo "Checking $deb"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6webenginewidgets6 libqt6svg6 libstdc++6 qt6-qpa-plugins; do
    [[ $depends == *"$lib"* ]] || { echo "The package does not depend on $lib: $depends" >&2; exit 1; }
done

scratch=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
dpkg -x "$deb" "$scratch/root"
usr=$scratch/root/usr
shipped=(DataFiles/category_format.txt DataFiles/budget_format.txt DataFiles/expense_format.txt
         DataFiles/income_format.txt DataFiles/appdat.dat Text/EULA.rtf Text/Customize.rtf html/help.html
         DataFiles/recurring_format.txt DataFiles/split_format.txt)
expected=(bin/pursekin lib/pursekin/pursekin_web.so share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg
          share/metainfo/$id.metainfo.xml)
for f in "${shipped[@]}"; do expected+=("share/pursekin/$f"); done
for f in "${expected[@]}"; do
    [ -f "$usr/$f" ] || { echo "The package lacks usr/$f" >&2; exit 1; }
done
[ -x "$usr/bin/pursekin" ] || { echo "usr/bin/pursekin is not executable" >&2; exit 1; }
# The page view module takes the program's own code from the executable when it is loaded: every symbol of ours it
# needs must be one the executable exports, or the first report would fail to open.
ours_needed=$(nm -D --undefined-only "$usr/lib/pursekin/pursekin_web.so" | awk '{print $2}' | grep 8pursekin | sort -u)
exported=$(nm -D --defined-only "$usr/bin/pursekin" | awk '{print $3}' | sort -u)
missing=$(comm -23 <(printf '%s\n' "$ours_needed") <(printf '%s\n' "$exported"))
[ -z "$missing" ] || { echo "The executable does not export what the page view needs: $missing" >&2; exit 1; }
unexpected=$(cd "$scratch/root" && find . -type f | sed 's|^\./usr/||' | sort |
             comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || { echo "The package holds unexpected files: $unexpected" >&2; exit 1; }

desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null

# Neither needs a display: no DISPLAY, and the xcb platform, which would abort a start that made a window.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$usr/bin/pursekin" --version)
project_version=$(sed -n 's/^project(Pursekin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$version" = "Pursekin $project_version" ] || { echo "--version said: $version" >&2; exit 1; }
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$usr/bin/pursekin" --help)
[[ $help == *"--data-dir <dir>"* ]] || { echo "--help said: $help" >&2; exit 1; }

mkdir "$scratch/xdg" "$scratch/home"
data=$scratch/xdg/pursekin
XDG_DATA_HOME=$scratch/xdg HOME=$scratch/home QT_QPA_PLATFORM=offscreen \
    "$usr/bin/pursekin" >"$scratch/first-start.log" 2>&1 &
pid=$!
ready=(pursekin.lock "${shipped[@]}" DataFiles/category.txt DataFiles/budget.txt DataFiles/expense.txt
       DataFiles/income.txt)
for _ in $(seq 600); do
    missing=0
    for f in "${ready[@]}"; do [ -f "$data/$f" ] || missing=1; done
    [ $missing -eq 0 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && code=0 || code=$?
    pid=
    echo "The installed program ended on its first start (exit code $code):" >&2
    cat "$scratch/first-start.log" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
for f in "${ready[@]}"; do
    [ -f "$data/$f" ] || { echo "The first start did not make $data/$f" >&2; exit 1; }
done
for f in "${shipped[@]}"; do
    cmp -s "$usr/share/pursekin/$f" "$data/$f" || { echo "$data/$f differs from the installed file" >&2; exit 1; }
done
grep -q '^FONT_NAME=' "$data/DataFiles/appdat.dat" || { echo "No settings in $data/DataFiles/appdat.dat" >&2; exit 1; }
echo "The package installs, answers --version and --help, and its first start made $data"
