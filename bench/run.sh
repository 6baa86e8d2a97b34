#!/usr/bin/env bash
# The merge benchmark: never part of the test run.
#
#   bench/run.sh [--skip-large]
#
# Generates with make-sample a client of CLIENT_GRAPHICS graphics (default
# 100000) and two update sets of about FRAMES frames (default 100000):
#   near  the generator's default: about 10 % of frames reuse a graphic,
#         mostly one of the last few animations;
#   far   a set made from whole character packs: animations of 8 actions
#         of 6-12 frames, 20 % of frames reusing a graphic chosen uniformly
#         among all earlier graphics of the set;
#   far, large client  the far set onto a client three times as large
#         (about 600 MB of graphic data).
# Runs merge-bench (RUNS runs, default 5) on each with each build in BUILDS
# (default "native win64"; the Windows build runs under Wine), warm with a
# merge that first recovers from a pass cut halfway, and natively also cold
# where the system lets the page cache be dropped (as root), then the
# merge alone on sets ten times larger for their peak memory (about 2 GB
# each on disk; --skip-large leaves them out). The sets live under
# build/bench/ and are deleted at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${FRAMES:-100000}
client=${CLIENT_GRAPHICS:-100000}
runs=${RUNS:-5}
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
generate() {  # pattern, frames, folder
  local pattern=$1 frames=$2 dir=$3 graphics=$client
  rm -rf "$work"
  case $pattern in
    near) set -- ;;
    far*) set -- --repeat 0.2 --far-repeat --min-actions 8 --max-actions 8 \
                 --min-frames 6 --max-frames 12 --min-bytes 200 --max-bytes 4000 ;;
  esac
  if [ "$pattern" = far-large-client ]; then graphics=$((client * 3)); fi
  build/native/bin/make-sample --seed 7 --frames "$frames" \
    --client-graphics "$graphics" "$@" "$dir"
  # Files just written sit in the page cache in small pieces, files read
  # from the disk in large ones, and copies out of a mapping of the first
  # kind cost more (under Wine, 108 against 53 ms on the far set). The
  # timed runs start from files read back once, as after a restart.
  if [ -n "$cold" ]; then
    sync && echo 3 >/proc/sys/vm/drop_caches
    find "$dir" -type f -exec cat {} + >/dev/null
  fi
}

# Cold runs only where the page cache can be dropped.
cold=
if sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches; then cold=1; fi
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo |
  cut -d: -f2 | sed 's/^ *//'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
for pattern in near far far-large-client; do
  echo "==== pattern: $pattern ===="
  generate "$pattern" "$frames" "$work/set"
  for preset in $builds; do
    bench "$preset" --runs "$runs" --recovery "$work/set"
    if [ "$preset" = native ] && [ -n "$cold" ]; then
      bench "$preset" --runs "$runs" --cold "$work/set"
    fi
  done
done

if [ -n "$large" ]; then
  for pattern in near far; do
    echo "==== pattern: $pattern, ten times larger ===="
    generate "$pattern" "$((frames * 10))" "$work/set10"
    for preset in $builds; do
      bench "$preset" --runs 1 --merge-only "$work/set10"
    done
  done
fi
