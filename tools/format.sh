#!/usr/bin/env bash
# Formats the C++ sources of src/, tests/, bench/ and fuzz/ in place with the style in
# .clang-format; tools/lint.sh fails on any file that this would change.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -n 16 -P "$(nproc)" clang-format -i
