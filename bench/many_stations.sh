#!/bin/sh
# Times 1,000 stations of 3 to 7 channels split by one command,
#   tessaron --into 'out/{.}' data/*.v2
# against the README's batch recipe over the same stations, one directory each,
#   find stations ... | xargs -0 -P 7 -n 1 sh -c 'cd "$1" && tessaron "*.v2" >/dev/null' sh
# Each round runs both, one after the other, on fresh output; the script prints each round's
# times and ratio, and the medians.
# Use: bench/many_stations.sh path/to/tessaron [rounds] [stations]
set -eu
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
rounds=${2:-7}
stations=${3:-1000}
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaron-stations-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir data stations
# A station of n channels: blocks of 10 header lines, 60 data lines and the end line, the
# station-channel number in header line 8 (volume 2).
awk -v stations="$stations" 'BEGIN {
  for (s = 0; s < stations; ++s) {
    name = sprintf("st%04d.v2", s)
    f = "data/" name
    n = 3 + s % 5
    for (c = 1; c <= n; ++c) {
      print "CORRECTED ACCELEROGRAM   SYNTHETIC BENCHMARK STATION" > f
      for (h = 2; h <= 7; ++h) printf "Header line %d of station %d\n", h, s > f
      printf "Sta.  1  Bench Stn. Chan %03d  Orientation: Up\n", c > f
      print "Peak acceleration:  10.00 cm/sec/sec at  1.25 sec" > f
      print "  480 points of acceleration, 8 values per line, format (8f10.4)" > f
      for (l = 0; l < 60; ++l) {
        line = ""
        for (v = 0; v < 8; ++v) line = line sprintf("%10.4f", (l * 8 + v + c + s) % 997 / 10.0)
        print line > f
      }
      print "/&" > f
    }
    close(f)
  }
}'
for f in data/*.v2; do
  d=stations/$(basename "$f" .v2)
  mkdir "$d"
  cp -p "$f" "$d/"
done
now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >recipe.times
: >into.times
: >ratios
r=1
while [ "$r" -le "$rounds" ]; do
  find stations -name 'chan*' -delete
  find stations \( -name Tessaron.log -o -name SplitWas.bad \) -delete
  rm -rf out
  sync
  # Each starts with the disk written out, so that neither pays for the other's writes.
  t0=$(now)
  find stations -mindepth 1 -maxdepth 1 -type d -print0 |
    xargs -0 -P 7 -n 1 sh -c 'cd "$1" && "$0" "*.v2" >/dev/null' "$bin"
  t1=$(now)
  sync
  t2=$(now)
  "$bin" --into 'out/{.}' data/*.v2 >/dev/null
  t3=$(now)
  a=$(echo "$t1 - $t0" | bc)
  b=$(echo "$t3 - $t2" | bc)
  echo "$a" >>recipe.times
  echo "$b" >>into.times
  echo "scale=3; $b / $a" | bc >>ratios
  printf 'round %d: recipe %.3f s, --into %.3f s, ratio %.3f\n' "$r" "$a" "$b" "$(echo "scale=3; $b / $a" | bc)"
  r=$((r + 1))
done
# Both made the same channel files.
test "$(find out -name 'chan*' | wc -l)" -eq "$(find stations -name 'chan*' | wc -l)"
test -z "$(find out stations -name SplitWas.bad)"
printf 'median: recipe %.3f s, --into %.3f s, median ratio %.3f\n' "$(median <recipe.times)" "$(median <into.times)" "$(median <ratios)"
