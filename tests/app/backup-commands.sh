#!/bin/sh
# The backup commands run as a script or cron would, where there is no display: back up, list, restore to the same
# bytes, back up into another folder, a damaged backup, and the refusal while another Pursekin holds the folder.
# $1: the pursekin executable.
set -eu
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$data/DataFiles"
printf '1\0011/2/2004\0011\001Bread\0012.5\r\n' >"$data/DataFiles/expense.txt"
printf '1\001Food\r\n' >"$data/DataFiles/category.txt"
cp "$data/DataFiles/expense.txt" "$work/expense.before"

"$exe" --data-dir "$data" --backup >"$work/out" || fail "--backup ended with $?"
backup=$(sed -n 's/^Backed up to //p' "$work/out")
[ -f "$backup" ] || fail "no backup at '$backup'"
case $backup in "$data"/Backups/pursekin-*-manual.tar.gz) ;; *) fail "unexpected name $backup" ;; esac
tar tzf "$backup" | grep -qx 'DataFiles/expense.txt' || fail "tar cannot read the backup"

"$exe" --data-dir "$data" --list-backups >"$work/list" || fail "--list-backups ended with $?"
grep -q "by hand  expenses 1, income 0, budget lines 0, last expense 2004-01-02" "$work/list" ||
    fail "listing: $(cat "$work/list")"

printf '2\0011/3/2004\0011\001Milk\0011\r\n' >>"$data/DataFiles/expense.txt"
"$exe" --data-dir "$data" --restore "$backup" >"$work/out" || fail "--restore ended with $?"
cmp -s "$data/DataFiles/expense.txt" "$work/expense.before" || fail "the restore did not give back the same bytes"
ls "$data"/Backups/pursekin-*-before-restore.tar.gz >/dev/null || fail "no backup before the restore"

"$exe" --data-dir "$data" --backup "$work/stick" >/dev/null || fail "--backup DIR ended with $?"
ls "$work"/stick/pursekin-*-manual.tar.gz >/dev/null || fail "no backup in the chosen folder"

damaged=$data/Backups/pursekin-2004-01-01-000000-daily.tar.gz
printf 'junk' >"$damaged"
"$exe" --data-dir "$data" --list-backups | grep -q "2004-01-01 00:00:00  daily  DAMAGED" || fail "damage not listed"
if "$exe" --data-dir "$data" --restore "$damaged" 2>"$work/err"; then fail "a damaged backup was restored"; fi
grep -q "damaged" "$work/err" || fail "restore of a damaged backup: $(cat "$work/err")"

# A whole backup without its budget lines: the list and the restore both refuse it, naming the table.
mkdir "$work/unpacked"
(cd "$work/unpacked" && tar xzf "$backup" && grep -v ' DataFiles/budget' manifest.txt >manifest.new &&
    mv manifest.new manifest.txt &&
    tar czf "$data/Backups/pursekin-2004-01-02-000000-daily.tar.gz" manifest.txt $(ls DataFiles/* | grep -v budget))
"$exe" --data-dir "$data" --list-backups |
    grep -q "2004-01-02 00:00:00  daily  CANNOT BE RESTORED (The backup lacks the budget lines" ||
    fail "a backup without its budget lines listed as: $("$exe" --data-dir "$data" --list-backups)"
if "$exe" --data-dir "$data" --restore "$data/Backups/pursekin-2004-01-02-000000-daily.tar.gz" 2>"$work/err"; then
    fail "a backup without its budget lines was restored"
fi
grep -q "lacks the budget lines" "$work/err" || fail "restore of a backup without its budget lines: $(cat "$work/err")"

# flock holds the lock as a running Pursekin does, while the command runs.
set +e
flock "$data/pursekin.lock" "$exe" --data-dir "$data" --backup 2>"$work/err"
code=$?
set -e
[ "$code" -eq 1 ] || fail "while the folder is in use, --backup ended with $code"
grep -q "Pursekin is running on the data folder" "$work/err" || fail "refusal: $(cat "$work/err")"
echo "backup commands: ok"
