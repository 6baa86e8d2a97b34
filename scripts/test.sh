#!/usr/bin/env bash
# Every test: the Linux build, the merge fuzzer, the 32-bit Linux build
# under qemu-i386 (the release's data model), then the Windows build under
# Wine, whose tests also read the 32-bit release (built first), run the
# release zip's own programs under 32-bit Wine, and rebuild the zip twice
# from clean clones to compare the bytes. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh native native32 win64 win32 fuzz
# The release zip, whose own programs the Wine tests unpack and run.
scripts/build.sh --target package win32
source scripts/wine-env.sh
echo "== tests: native =="
ctest --preset native
echo "== tests: merge fuzzer =="
ctest --preset fuzz
echo "== tests: 32-bit Linux build under qemu-i386 =="
ctest --preset native32
echo "== tests: Windows build under Wine =="
ctest --preset win64
