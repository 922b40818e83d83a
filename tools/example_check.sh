#!/usr/bin/env bash
# Runs examples/run-example.sh as a user who installed only what the install line lists: the
# configure steps it makes are told that GoogleTest and Google Benchmark are not there, so the
# example must build without them. Then checks that the example split its three channels.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
real=$(command -v cmake)
cat >"$bin/cmake" <<WRAP
#!/usr/bin/env bash
if [ "\${1:-}" = --preset ]; then
  exec "$real" "\$@" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
fi
exec "$real" "\$@"
WRAP
chmod +x "$bin/cmake"
if ! out=$(PATH="$bin:$PATH" bash "$root/examples/run-example.sh" 2>&1); then
  echo "$out"
  exit 1
fi
grep -q 'station.v2 .* 3 single-channel files' <<<"$out" || { echo "$out"; echo "the example did not split its three channels"; exit 1; }
echo "the example builds with the install line's packages alone and splits its three channels"
