#!/bin/bash
# Shows the Windows program on a generated sample under Wine.
#
#   scripts/demo-gui.sh [SAMPLE_DIR]
#
# Builds the x86_64 twin (preset win64) and the native sample generator when
# needed, writes a sample client folder with an update set (default
# build/demo-sample) and starts the program there. With a display, the window
# appears on it: press 开始更新 and follow the boxes. Without one, it runs on
# a private Xvfb, saves a screenshot of the window to
# build/win64/screenshots/demo.png and closes the program.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
sample=${1:-$repo/build/demo-sample}

cmake --preset win64 >/dev/null
cmake --build --preset win64 --target GraphicUpdater >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native --target make-sample >/dev/null

rm -rf "$sample"
"$repo/build/native/bin/make-sample" --seed 7 --frames 400 "$sample"

export GU_BUILD_DIR="$repo/build/win64"
# The end-to-end tests share this Wine prefix: one session at a time.
exec 8>"$GU_BUILD_DIR/.wine-session.lock"
flock 8
. "$repo/scripts/wine-env.sh"
program="$GU_BUILD_DIR/bin/GraphicUpdater.exe"

if [ -z "${GU_HEADLESS:-}" ]; then
  echo "Starting the program in $sample on $DISPLAY"
  cd "$sample" && "$GU_WINE" "$program"
  echo "Program ended with code $?"
  exit 0
fi

cd "$sample"
"$GU_WINE" "$program" &
pid=$!
# Wait for the window (at most a minute), then photograph the screen.
for _ in $(seq 1 120); do
  if xdotool search --name '^图档更新器$' >/dev/null 2>&1; then break; fi
  sleep 0.5
done
sleep 1
mkdir -p "$GU_BUILD_DIR/screenshots"
shot="$GU_BUILD_DIR/screenshots/demo.png"
import -window root "$shot"
kill "$pid" 2>/dev/null || true
echo "No display: the window ran headless; screenshot saved to $shot"
