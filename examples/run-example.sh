#!/usr/bin/env bash
# Builds tessaron and runs it on the bundled synthetic station file in a fresh directory, then
# shows the run report and the files the run left. The directory is removed at the end, however
# the script ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset default -S "$root" >/dev/null
cmake --build --preset default --target tessaron >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/station.v2" "$work/"
# Give the record file a date of its own, so the channel files show that they carry it.
touch -t 200102031020.30 "$work/station.v2"
cd "$work"
"$root/build/tessaron" station.v2
echo
echo "--- Tessaron.log ---"
cat Tessaron.log
echo "--- the files in $work ---"
ls -l --time-style=+"%m/%d/%y %H:%M:%S"
