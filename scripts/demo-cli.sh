#!/usr/bin/env bash
# The main job on a generated sample: a client folder with an update set is
# written to build/demo, checked, then merged by the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh native
demo=build/demo
rm -rf "$demo"
build/native/bin/make-sample --seed 1 --frames 2000 "$demo"
build/native/bin/graphic-updater --check "$demo"
build/native/bin/graphic-updater "$demo"
ls -l "$demo" "$demo/BIN/puk3"
