#!/bin/bash
# One end-to-end scenario under Wine: run.sh SCENARIO PROGRAM PROBE
# Screenshots go to $GU_BUILD_DIR/screenshots.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
: "${GU_BUILD_DIR:=$here/../../build/win64}"
mkdir -p "$GU_BUILD_DIR"
# One session per prefix at a time, also across separate test runs: Wine's
# desktop follows the display of whoever started the server first, and the
# cleanup of one run would end the program of another.
exec 8>"$GU_BUILD_DIR/.wine-session.lock"
flock 8
# The high-DPI scenario runs on a screen of 144 pixels per inch (150 %).
if [ "$1" = high_dpi ]; then export GU_DPI=144; fi
. "$here/../../scripts/wine-env.sh"
# The window's merge history, this scenario's alone and fresh each time,
# rather than in the prefix's own folder for it.
rm -rf "$GU_BUILD_DIR/e2e-history/$1"
export GRAPHIC_UPDATER_HISTORY="Z:$GU_BUILD_DIR/e2e-history/$1"
# A program left over from a run that was cut short would answer for this
# one: end whatever still runs in the prefix before starting.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
python3 "$here/e2e.py" "$@" --shots "$GU_BUILD_DIR/screenshots" \
  --work "$GU_BUILD_DIR/e2e-work"
