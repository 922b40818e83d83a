#!/usr/bin/env bash
# Static checks: the format of the sources (.clang-format), what the split engine includes,
# clang-tidy on src/ and tests/ with the checks in .clang-tidy (tests/.clang-tidy leaves out three
# for the tests), and cppcheck on src/. Any finding fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run --Werror ||
  { echo "lint: the above is not in the format of .clang-format (bash tools/format.sh applies it)"; exit 1; }
# The split engine is handed all it needs: no file of it includes the run object's header, the
# splitter's or the routines' (it reaches the platform alone).
if grep -rnE '#include "(run\.h|run_program\.h|splitter/|diagnostics/|files/|calendar/|listing/)' src/engine; then
  echo "lint: the split engine includes the above"
  exit 1
fi
cmake -S . -B build-tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=ON >/dev/null
# The compile commands are GCC's; clang-tidy is told not to mind GCC-only warning options.
status=0
out=$(find src tests -name '*.cpp' -print0 |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build-tidy --quiet --extra-arg=-Wno-unknown-warning-option 2>&1) ||
  status=$?
# Only the findings are shown, not the counts of warnings suppressed in system headers.
printf '%s\n' "$out" | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true
[ "$status" -eq 0 ] || { echo "lint: clang-tidy found the above"; exit 1; }
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet --error-exitcode=1 -I src src
echo "lint: the format, the engine's includes, clang-tidy and cppcheck found nothing"
