#!/usr/bin/env bash
# Shows the Windows program on a generated sample under Wine.
#
#   scripts/demo-gui.sh [SAMPLE_DIR]
#
# Builds the x86_64 twin (preset win64) with the end-to-end tests' window
# probe and the native sample generator, writes a sample client folder with
# an update set (default build/demo-sample) and starts the program there
# through the end-to-end tests' driver (tests/e2e, scenario demo). With a
# display, the window appears on it: press 开始更新 and follow the boxes.
# Without one, it runs on a private Xvfb: the driver presses the start
# button, saves the window and the completion message to
# build/win64/screenshots/demo.png and demo-complete.png, and answers it.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
sample=${1:-$repo/build/demo-sample}
bin=$repo/build/win64/bin

"$repo/scripts/build.sh" --target GraphicUpdater --target e2e_probe win64 \
  >/dev/null
"$repo/scripts/build.sh" --target make-sample native >/dev/null

rm -rf "$sample"
"$repo/build/native/bin/make-sample" --seed 7 --frames 400 "$sample"
bash "$repo/tests/e2e/run.sh" demo "$bin/GraphicUpdater.exe" \
  "$bin/e2e_probe.exe" --folder "$sample"
echo "The sample folder after the program ($sample):"
ls -l "$sample" "$sample/BIN/puk3"
