#!/usr/bin/env bash
# Every test, from a fresh machine on: set-up, then the phases of
# tests/tiers/CMakeLists.txt, two at a time: the five builds (Linux, its
# 32-bit twin, the merge fuzzer, the Windows 64-bit twin, the 32-bit
# release and its zip) and the tiers of tests each needs (Linux; the
# fuzzer; the 32-bit Linux build under qemu-i386; the Windows build under
# Wine; the release's own programs under 32-bit Wine and its zip rebuilt
# twice from clean clones). Ends with CTest's summary and each phase's
# time; a phase's whole output is in build/tiers/Testing/Temporary/LastTest.log.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/setup.sh
echo "== set-up: $((SECONDS - started)) s"
cmake -S tests/tiers -B build/tiers -G Ninja >/dev/null
exec ctest --test-dir build/tiers -j 2 --output-on-failure
