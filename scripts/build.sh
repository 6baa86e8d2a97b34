#!/usr/bin/env bash
# Configures and builds the given presets (default: all four). A build
# folder configured before the presets or toolchain files last changed is
# configured afresh: CMake keeps the compilers it first found, and the
# release must be built by those the toolchain file names now.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ $# -gt 0 ] || presets=(native native32 win64 win32)
settings=$(cat CMakePresets.json cmake/*.cmake | sha256sum | cut -c1-64)
for preset in "${presets[@]}"; do
  stamp="build/$preset/.gu-settings"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$settings" ]; then
    cmake --preset "$preset" --fresh >/dev/null
    echo "$settings" >"$stamp"
  fi
  cmake --build --preset "$preset"
done
