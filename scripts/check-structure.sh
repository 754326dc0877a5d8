#!/usr/bin/env bash
# Checks the source tree's shape, so that it stays the way the README describes it:
#   --sizes   no source file under src/ (.cpp, .h) is longer than 650 lines;
#   --layers  the folders of src/core do not include each other in a circle;
#   --functions no function body under src/ is longer than 120 lines.
#   --writes  outside src/core/storage and src/core/change, no code writes a text table (cTextTable) itself: every
#             change reaches the files through the change path.
# With no argument every check runs. Each check prints what breaks its rule and the script exits 1 when one fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

usage() {
    echo "usage: $0 [--sizes] [--functions] [--layers] [--writes]" >&2
    exit 2
}

run_sizes=0
run_functions=0
run_layers=0
run_writes=0
for arg in "$@"; do
    case "$arg" in
    --sizes) run_sizes=1 ;;
    --functions) run_functions=1 ;;
    --layers) run_layers=1 ;;
    --writes) run_writes=1 ;;
    -h | --help) usage ;;
    *)
        echo "unknown argument: $arg" >&2
        usage
        ;;
    esac
done
if [ $# -eq 0 ]; then
    run_sizes=1 run_functions=1 run_layers=1 run_writes=1
fi

max_lines=650
failed=0

# A file past this size holds several ideas; it is split along them, not at a line count.
check_sizes() {
    local over
    over="$(find src -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 awk -v max="$max_lines" '
        FNR == 1 && NR > 1 && lines > max { printf "  %s: %d lines\n", file, lines }
        { file = FILENAME; lines = FNR }
        END { if (lines > max) printf "  %s: %d lines\n", file, lines }')"
    if [ -n "$over" ]; then
        echo "check-structure --sizes: source files longer than $max_lines lines (split them along their ideas):"
        echo "$over"
        return 1
    fi
    echo "check-structure --sizes: every source file under src/ has at most $max_lines lines."
}

# A function past this length does several things; it is split into the steps it takes. Functions are found by
# the layout clang-format gives them: a line ending in ")" (const, noexcept, override, final) and then a brace
# alone at the same indentation, up to the matching closing brace.
check_functions() {
    python3 - <<'EOF'
import os, re, sys

limit = 120
signature_end = re.compile(r"\)(?:\s+const)?(?:\s+noexcept)?(?:\s+override)?(?:\s+final)?$")
found = []
for base, _, files in sorted(os.walk("src")):
    for name in sorted(files):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(base, name)
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            brace = re.fullmatch(r"( *)\{", line)
            if not brace or i == 0 or not signature_end.search(lines[i - 1].strip()):
                continue
            indent = brace.group(1)
            for j in range(i + 1, len(lines)):
                if lines[j] in (indent + "}", indent + "};"):
                    if j - i + 1 > limit:
                        found.append(f"  {path}:{i}: {j - i + 1} lines: {lines[i - 1].strip()}")
                    break
if not found:
    print(f"check-structure --functions: no function under src/ is longer than {limit} lines.")
    sys.exit(0)
print(f"check-structure --functions: functions longer than {limit} lines (split them into their steps):")
print("\n".join(found))
sys.exit(1)
EOF
}

# The folders of src/core are layers: a folder may include one below it, never one that includes it back.
check_layers() {
    python3 - <<'EOF'
import collections, os, re, sys

core = "src/core"
folders = sorted(d for d in os.listdir(core) if os.path.isdir(os.path.join(core, d)))
include = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
edges = {}  # (from, to) -> the first include line that makes the edge
for folder in folders:
    for base, _, files in sorted(os.walk(os.path.join(core, folder))):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = include.match(line)
                    if m and m.group(1) in folders and m.group(1) != folder:
                        edges.setdefault((folder, m.group(1)), f"{path}:{number}: {line.strip()}")
graph = {f: sorted(t for (s, t) in edges if s == f) for f in folders}

# Tarjan's strongly connected components: every component of more than one folder holds a circle.
index, low, stack, on_stack, components = {}, {}, [], set(), []
def connect(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in graph[v]:
        if w not in index:
            connect(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            components.append(sorted(component))
for v in folders:
    if v not in index:
        connect(v)

def shortest_circle(start, members):
    """The shortest way from start back to itself inside one component (breadth first)."""
    previous = {start: None}
    queue = collections.deque([start])
    while queue:
        v = queue.popleft()
        for w in graph[v]:
            if w == start:
                path = [v]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return path[::-1] + [start]
            if w in members and w not in previous:
                previous[w] = v
                queue.append(w)
    return [start]

if not components:
    print("check-structure --layers: the folders of src/core include each other in no circle.")
    sys.exit(0)
print("check-structure --layers: the folders of src/core include each other in a circle:")
for members in components:
    print(f"  folders caught in circles: {', '.join(members)}")
    # The shortest circle through each folder, each circle once, so that every include to undo shows.
    circles = []
    for start in members:
        circle = shortest_circle(start, set(members))[:-1]
        turn = circle.index(min(circle))
        circle = circle[turn:] + circle[:turn]
        if circle not in circles:
            circles.append(circle)
    for circle in circles:
        circle = circle + [circle[0]]
        print(f"  circle: {' -> '.join(circle)}")
        for a, b in zip(circle, circle[1:]):
            print(f"    {a} -> {b}: {edges[(a, b)]}")
sys.exit(1)
EOF
}

# The change path is the only writer of the tables (README, "The one change path"); a save, a two-step save or a
# put-back record made on a text table anywhere else skips the commit record and the history.
check_writes() {
    python3 - <<'EOF'
import os, re, sys

allowed_folders = ("src/core/storage/", "src/core/change/")
allowed_files = ("src/core/budget/TableRecord.h", "src/core/budget/TableRecord.cpp")
# Only the text table has these; whoever calls them writes (or drops) a table's files.
table_only = r"(?:prepareSave|placePrepared|abandonPrepared|AddNewWithId)"
# The table objects have a Save of their own, which goes through the change path: Save counts only when called
# on the text table itself.
writes = r"(?:Save|prepareSave|placePrepared|abandonPrepared|AddNewWithId)"
rules = [
    (re.compile(r"(?:\.|->)\s*" + table_only + r"\s*\("), "calls a text table's own write"),
    (re.compile(r"(?:\.|->)\s*table\s*\(\s*\)\s*(?:\.|->)\s*" + writes + r"\s*\("),
     "writes the text table reached through table()"),
    (re.compile(r"\btable_\s*(?:\.|->)\s*" + writes + r"\s*\("), "writes the text table table_"),
    # Readers get the table's records as a RecordView (rs()); records() hands them out to write.
    (re.compile(r"(?:\.|->)\s*records\s*\(\s*\)"), "takes a text table's records to write"),
]
# A name declared as a text table (cTextTable x, cTextTable& x, cTextTable* x) in the same file.
declared = re.compile(r"\bcTextTable\s*[&*]?\s*(?:const\s+)?([A-Za-z_]\w*)\s*[;,)=({:]")

def code(line):
    """The line without its // comment and string literals, which only talk about the calls."""
    line = re.sub(r'"(?:[^"\\]|\\.)*"', '""', line)
    return line.split("//", 1)[0]

found = []
for base, _, files in sorted(os.walk("src")):
    for name in sorted(files):
        path = os.path.join(base, name)
        if not name.endswith((".cpp", ".h")) or path.startswith(allowed_folders) or path in allowed_files:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [code(l) for l in f.read().split("\n")]
        with open(path, encoding="utf-8", errors="replace") as f:
            shown = f.read().split("\n")
        tables = {m.group(1) for l in lines for m in declared.finditer(l)}
        by_name = None
        if tables:
            by_name = re.compile(r"\b(?:" + "|".join(sorted(tables)) + r")\s*(?:\.|->)\s*" + writes + r"\s*\(")
        for number, line in enumerate(lines, 1):
            why = next((text for rule, text in rules if rule.search(line)), None)
            if why is None and by_name is not None and by_name.search(line):
                why = "writes a text table declared in this file"
            if why is not None:
                found.append(f"  {path}:{number}: {why}: {shown[number - 1].strip()}")

if not found:
    print("check-structure --writes: outside src/core/storage and src/core/change no code writes a text table.")
    sys.exit(0)
print("check-structure --writes: code outside src/core/storage and src/core/change writes a text table itself;")
print("a change goes through the table object's Save (the change path):")
print("\n".join(found))
sys.exit(1)
EOF
}

if [ "$run_sizes" = 1 ]; then check_sizes || failed=1; fi
if [ "$run_functions" = 1 ]; then check_functions || failed=1; fi
if [ "$run_layers" = 1 ]; then check_layers || failed=1; fi
if [ "$run_writes" = 1 ]; then check_writes || failed=1; fi
exit "$failed"
