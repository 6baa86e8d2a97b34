#!/usr/bin/env bash
# Builds the merge fuzzer with clang and libFuzzer in build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/fuzz/CMakeCache.txt ] ||
  cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz
