#!/usr/bin/env bash
# One phase of the test command (tests/tiers/CMakeLists.txt): a build, or
# one tier of tests with CTest.
#
#   scripts/phase.sh build.PRESET | tests.TIER
set -euo pipefail
cd "$(dirname "$0")/.."
case $1 in
  build.win32)
    scripts/build.sh win32
    # The release zip, whose own programs the release tests unpack and run.
    exec scripts/build.sh --target package win32 ;;
  build.*)
    exec scripts/build.sh "${1#build.}" ;;
  tests.win64)
    # A display of its own: the release tier runs beside it on another.
    unset DISPLAY
    source scripts/wine-env.sh
    ctest --preset win64 -E '^release\.' ;;
  tests.release)
    # The 32-bit release, checked from the win64 build's release tests;
    # their own folder keeps CTest's records apart from the tier beside.
    unset DISPLAY
    exec ctest --test-dir build/win64/tests/release --output-on-failure ;;
  tests.*)
    exec ctest --preset "${1#tests.}" ;;
  *)
    echo "phase.sh: no phase named $1" >&2
    exit 2 ;;
esac
