#!/usr/bin/env bash
# Configures and builds presets: the one way every script builds.
#
#   scripts/build.sh [--target NAME]... [PRESET]...
#
# Builds the named targets (default: all) of each preset (default: native
# native32 win64 win32 fuzz). A build folder configured before the presets
# or toolchain files last changed is configured afresh: CMake keeps the
# compilers it first found, and the release must be built by those the
# toolchain file names now.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths below the checkout are hashed relative to it: a clean checkout in
# another folder finds the objects of the last one in ccache.
export CCACHE_BASEDIR=$PWD
targets=()
while [ $# -gt 0 ] && [ "$1" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
presets=("$@")
[ $# -gt 0 ] || presets=(native native32 win64 win32 fuzz)
settings=$(cat CMakePresets.json cmake/*.cmake | sha256sum | cut -c1-64)
for preset in "${presets[@]}"; do
  stamp="build/$preset/.gu-settings"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$settings" ]; then
    cmake --preset "$preset" --fresh >/dev/null
    echo "$settings" >"$stamp"
  fi
  cmake --build --preset "$preset" "${targets[@]}"
done
