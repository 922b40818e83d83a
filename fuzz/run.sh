#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang++ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), makes their seed corpora and fuzzes each for SECONDS, one after
# the other: split_fuzz, the splitter on one record file, and run_fuzz, whole runs of the
# program on a directory and a command line.
#
#   fuzz/run.sh DIR SECONDS [WORKERS] [TARGET...]
#
# DIR/TARGET keeps the work of each target: seeds/ (made afresh each time), corpus/ (what the
# fuzzer found worth keeping; kept between runs) and artifacts/ (the input of every finding; the
# findings of the run before are moved to artifacts.old/ first). WORKERS > 1 runs that many
# fuzzing processes side by side. TARGETs, when given, are the ones fuzzed. Exits non-zero on
# any finding: a crash, a hang of more than 10 seconds on one input, a leak, a sanitizer report,
# or a check of the target's that fails (split_fuzz: a unit the split left open, a split that
# comes out differently on worker threads, with its blocks read side by side or when the record
# file is read in short pieces, with
# the disk failing the same write, close or opening each way, work of a split left in the worker
# pool kept across inputs; run_fuzz: a file changed that is not the run's own, a marker that does
# not tell how the run ended).
set -euo pipefail
usage="usage: fuzz/run.sh DIR SECONDS [WORKERS] [TARGET...]"
dir=${1:?$usage}
secs=${2:?$usage}
workers=${3:-1}
shift $(($# < 3 ? $# : 3))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(split_fuzz run_fuzz)
root=$(cd "$(dirname "$0")/.." && pwd)

cmake --preset fuzz -S "$root" </dev/null >/dev/null
cmake --build --preset fuzz </dev/null

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
failed=0
for target in "${targets[@]}"; do
  case $target in
    split_fuzz) make_seeds=(bash "$root/fuzz/make_seeds.sh"); dict=(-dict="$root/fuzz/split.dict") ;;
    run_fuzz) make_seeds=(bash "$root/fuzz/make_run_seeds.sh"); dict=() ;;
    *) echo "fuzz/run.sh: no target $target" >&2; exit 2 ;;
  esac
  work=$dir/$target
  mkdir -p "$work"
  rm -rf "$work/seeds"
  if [ -d "$work/artifacts" ] && [ -n "$(ls -A "$work/artifacts")" ]; then
    rm -rf "$work/artifacts.old" && mv "$work/artifacts" "$work/artifacts.old"
  fi
  mkdir -p "$work/corpus" "$work/artifacts"
  "${make_seeds[@]}" "$work/seeds"

  opts=(-max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 "${dict[@]}"
        -print_final_stats=1 -artifact_prefix="$work/artifacts/")
  # In fork mode the fuzzer would go on past hangs and running out of memory: they are findings too.
  [ "$workers" -gt 1 ] && opts+=(-fork="$workers" -ignore_timeouts=0 -ignore_ooms=0)

  # Each input runs in a fresh in-memory run; the fuzzer itself writes only into its work directory.
  status=0
  (cd "$work" && "$root/build-fuzz/$target" "${opts[@]}" "$work/corpus" "$work/seeds") </dev/null || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "$target: findings in $work/artifacts (status $status)" >&2
    failed=1
  else
    echo "$target: no findings in $secs s"
  fi
done
exit "$failed"
