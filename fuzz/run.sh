#!/usr/bin/env bash
# CI's fuzz run: replays the committed corpus, then fuzzes for a bounded
# time in a scratch copy of it (the committed corpus stays as it is).
#   run.sh FUZZER CORPUS SECONDS
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3
[ -x "$fuzzer" ] || { echo "no fuzzer at $fuzzer (scripts/build.sh fuzz)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fuzzer" -runs=0 "$corpus"
cp "$corpus"/* "$work"/
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work" 2>&1 | grep -v "^#[0-9]*[[:space:]]*\(NEW\|REDUCE\|pulse\)"
