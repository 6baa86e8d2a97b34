#!/usr/bin/env bash
# The merge benchmark: never part of the test run.
#
#   bench/run.sh [--skip-large]
#
# Generates an update set of FRAMES frames (default 100000) and a client of
# CLIENT_GRAPHICS graphics (default 100000) with make-sample, runs
# merge-bench on it with each build in BUILDS (default "native win64"; the
# Windows build runs under Wine), then the merge alone on a set ten times
# larger for its peak memory (about 2 GB on disk; --skip-large leaves it
# out). The sets live under build/bench/ and are deleted at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${FRAMES:-100000}
client=${CLIENT_GRAPHICS:-100000}
runs=${RUNS:-3}
builds=${BUILDS:-native win64}
large=1
[ "${1:-}" = "--skip-large" ] && large=

scripts/build.sh --target merge-bench --target make-sample native $builds \
  >/dev/null

work=build/bench
wine=
case " $builds " in *" win64 "*) wine=1 ;; esac
# One trap for both: the sets go, and what Wine's setup started stops.
trap 'rm -rf "$work"; [ -z "$wine" ] || gu_wine_cleanup' EXIT
if [ -n "$wine" ]; then GU_NO_TRAP=1 source scripts/wine-env.sh; fi

bench() {  # preset, args...
  local preset=$1
  shift
  echo "== $preset =="
  if [ "$preset" = native ]; then
    "build/native/bin/merge-bench" "$@"
  else
    "$GU_WINE" "build/$preset/bin/merge-bench.exe" "$@"
  fi
}

# The generator writes the same bytes on every platform, so one native
# generation serves every build.
generate() {  # frames, folder
  rm -rf "$work"
  build/native/bin/make-sample --seed 7 --frames "$1" \
    --client-graphics "$client" "$2"
}

generate "$frames" "$work/set"
for preset in $builds; do bench "$preset" --runs "$runs" "$work/set"; done

if [ -n "$large" ]; then
  generate "$((frames * 10))" "$work/set10"
  for preset in $builds; do
    bench "$preset" --runs 1 --merge-only "$work/set10"
  done
fi
