#!/usr/bin/env bash
# Builds split_fuzz (the "fuzz" preset: clang++ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), makes the seed corpus and fuzzes the splitter for SECONDS.
#
#   fuzz/run.sh DIR SECONDS [WORKERS]
#
# DIR keeps the work: seeds/ (made afresh each time), corpus/ (what the fuzzer found worth
# keeping; kept between runs) and artifacts/ (the input of every finding; the findings of the
# run before are moved to artifacts.old/ first). WORKERS > 1 runs that many fuzzing processes
# side by side. Exits non-zero on any finding: a crash, a hang of more than 10 seconds on one
# input, a leak, a sanitizer report, a unit the split left open, or a split that comes out
# differently when the record file is read in short pieces.
set -euo pipefail
dir=${1:?usage: fuzz/run.sh DIR SECONDS [WORKERS]}
secs=${2:?usage: fuzz/run.sh DIR SECONDS [WORKERS]}
workers=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)

cmake --preset fuzz -S "$root" </dev/null >/dev/null
cmake --build --preset fuzz </dev/null

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
rm -rf "$dir/seeds"
if [ -d "$dir/artifacts" ] && [ -n "$(ls -A "$dir/artifacts")" ]; then
  rm -rf "$dir/artifacts.old" && mv "$dir/artifacts" "$dir/artifacts.old"
fi
mkdir -p "$dir/corpus" "$dir/artifacts"
"$root/fuzz/make_seeds.sh" "$dir/seeds"

opts=(-max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -dict="$root/fuzz/split.dict"
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/")
# In fork mode the fuzzer would go on past hangs and running out of memory: they are findings too.
[ "$workers" -gt 1 ] && opts+=(-fork="$workers" -ignore_timeouts=0 -ignore_ooms=0)

# Each input is split in a fresh in-memory run; the fuzzer itself writes only into DIR.
status=0
(cd "$dir" && "$root/build-fuzz/split_fuzz" "${opts[@]}" "$dir/corpus" "$dir/seeds") </dev/null || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$dir/artifacts")" ]; then
  echo "split_fuzz: findings in $dir/artifacts (status $status)" >&2
  exit 1
fi
echo "split_fuzz: no findings in $secs s"
