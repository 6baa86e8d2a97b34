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
# Wait for a window by its exact title (at most a minute).
wait_for() {
  local id
  for _ in $(seq 1 120); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
mkdir -p "$GU_BUILD_DIR/screenshots"
form=$(wait_for '图档更新器') || { echo "the window did not appear"; exit 1; }
sleep 1
import -window root "$GU_BUILD_DIR/screenshots/demo.png"
# Press the start button as a person would: it sits at (336, 112) in the
# client area, 97 x 22; the frame and caption lie above and left of it.
eval "$(xdotool getwindowgeometry --shell "$form")"
xdotool mousemove --sync $((X + 3 + 384)) $((Y + 3 + 19 + 123)) click 1
wait_for '恭喜' >/dev/null || { echo "no completion message"; exit 1; }
sleep 1
import -window root "$GU_BUILD_DIR/screenshots/demo-complete.png"
xdotool key Return
wait "$pid"
echo "No display: the window ran headless. Screenshots:"
echo "  $GU_BUILD_DIR/screenshots/demo.png (the window)"
echo "  $GU_BUILD_DIR/screenshots/demo-complete.png (the completion message)"
echo "The sample folder after the update ($sample):"
ls -l "$sample" "$sample/BIN/puk3"
