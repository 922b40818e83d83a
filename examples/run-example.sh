#!/usr/bin/env bash
# Builds tessaron and runs it on the bundled synthetic station file in a fresh directory, then
# shows the run report and the files the run left. The directory is removed at the end, however
# the script ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The build's own output is kept back; it is shown only when the build fails.
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT
# The release preset builds the program alone, with what the install line lists (no test libraries).
echo "building tessaron in $root/build-release (the first time takes a minute or two)..."
if ! { cmake --preset release -S "$root" && cmake --build --preset release --target tessaron; } >"$log" 2>&1; then
  cat "$log"
  echo "the build failed; see above"
  exit 1
fi
echo "running tessaron on examples/station.v2 in $work"
echo
cp "$root/examples/station.v2" "$work/"
# Give the record file a date of its own, so the channel files show that they carry it.
touch -t 200102031020.30 "$work/station.v2"
cd "$work"
echo "\$ tessaron station.v2"
"$root/build-release/tessaron" station.v2
echo
echo "--- Tessaron.log ---"
cat Tessaron.log
echo "--- the files in $work ---"
ls -l --time-style=+"%m/%d/%y %H:%M:%S"
