#!/usr/bin/env bash
# The release as players download it: its zip unpacked, and both of its
# 32-bit programs run under 32-bit Wine (on this kernel through qemu-i386,
# set up by scripts/setup.sh), in a prefix of their own. Every merge is
# held byte for byte to the Linux build's merge of the same set.
#   wine32_test.sh RELEASE_ZIP NATIVE_GRAPHIC_UPDATER NATIVE_MAKE_SAMPLE
# Everything 32-bit runs emulated here, so a few strong scenarios: the
# window's merge, an open failure and the question before a set cut
# short, driven with xdotool; the list of sums
# held to the command line's --sha256; the undo command file after a merge;
# a zipped set given to the command line, and given again;
# through the command line a set whose G.bin (over 128 MiB) goes through
# the 32-bit mapping windows, and a pass killed and recovered by the next
# run.
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
zip=$(realpath "$1") native=$(realpath "$2") sample=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
source "$repo/tests/cli/checks.sh" || exit 1
source "$repo/tests/support/archives.sh" || exit 1
export LC_ALL=C.UTF-8

# The 32-bit prefix is kept outside the build folders, made once per
# machine (and again when its settings change): clean checkouts share it.
export GU_WINE_ARCH=win32 GU_BUILD_DIR=$repo/build/win32-wine GU_NO_TRAP=1
: "${GU_WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/graphic-updater/wine32-prefix}"
export GU_WINEPREFIX
mkdir -p "$GU_BUILD_DIR" "$(dirname "$GU_WINEPREFIX")"
# One session per prefix at a time (see tests/e2e/run.sh).
exec 8>"$GU_WINEPREFIX.session.lock"
flock 8
source "$repo/scripts/wine-env.sh" || exit 1
trap 'exec 7>&-; gu_wine_cleanup; rm -rf "$work"' EXIT
# One Wine session for every scenario: Wine ends its own services when the
# last program ends, and starting them again costs seconds under emulation.
# A program that waits for input that never comes holds the session.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
mkfifo "$work/hold"
"$GU_WINE" cmd /c pause <"$work/hold" >/dev/null 2>&1 8>&- &
exec 7>"$work/hold"
shots=$GU_BUILD_DIR/screenshots
mkdir -p "$shots"

unzip -q "$zip" -d "$work/release"
window=$work/release/GraphicUpdater.exe cli=$work/release/graphic-updater.exe

# The session's first programs wait for Wine's own services (minutes under
# emulation): the command-line program's version, before any scenario
# whose waits count. Its output goes to a file: should it start the
# services, they would keep its standard handles open and a pipe would
# never end.
"$GU_WINE" "$cli" --version >"$work/version.out" 2>&1 </dev/null; rc=$?
out=$(cat "$work/version.out")
check "the command line: --version exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "the command line: names its version" grep -q "[0-9]\.[0-9]" <<<"$out"

as_wine() { local p=${1//\//\\}; echo "Z:$p"; }
archives() { (cd "$1/$client_folder" && sha256sum "${client_files[@]}"); }
set_gone() {
  local f
  for f in "${update_files[@]}"; do [ ! -e "$1/$f" ] || return 1; done
}
size() { stat -c %s "$1"; }
# The Linux build's merge of the set in DIR, on a copy: its archives.
expected_of() {  # DIR
  rm -rf "$work/expected"
  cp -r --sparse=always "$1" "$work/expected"
  GRAPHIC_UPDATER_HISTORY=$work/state-native "$native" "$work/expected" \
    >/dev/null 2>&1
  archives "$work/expected"
}

# The visible top-level window titled NAME, waited for (Wine's windows
# carry their titles to X).
wait_window() {  # NAME SECONDS
  local id n
  for ((n = 0; n < $2 * 2; n++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
# A point of the main window's client area (490 x 182 at 96 DPI, framed
# alike on the left, the right and the bottom), clicked.
click_client() {  # WINDOW X Y
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local border=$(((WIDTH - 490) / 2))
  local left=$((X + border)) top=$((Y + HEIGHT - border - 182))
  xdotool mousemove --sync $((left + $2)) $((top + $3)) click 1
}
# The close box at the right of a window's title bar, clicked.
click_close() {  # WINDOW
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local border=$(((WIDTH - 490) / 2))
  xdotool mousemove --sync $((X + WIDTH - border - 10)) $((Y + border + 9)) \
    click 1
}
# The window, the player's way: its program copied into the client folder
# DIR and started there; its process in pid.
start_window() {  # DIR STATE
  cp "$window" "$1/"
  (cd "$1" && GRAPHIC_UPDATER_HISTORY=$(as_wine "$2") \
    "$GU_WINE" GraphicUpdater.exe) >/dev/null 2>&1 &
  pid=$!
}
shot() { import -window root "$shots/$1" 2>/dev/null || true; }
# Waits for a process to end, at most SECONDS; its status, or 124.
wait_for() {  # PID SECONDS
  local n
  for ((n = 0; n < $2 * 2; n++)); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.5
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 124
}
# Waits until FILE holds a line matching PATTERN, at most SECONDS.
wait_line() {  # PATTERN FILE SECONDS
  local n
  for ((n = 0; n < $3 * 20; n++)); do
    grep -q "$1" $2 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# The window: the player's way, the program beside the set in the client's
# root folder, started there; the start button, the completion message.
d=$work/window
$sample --seed 31 --frames 2000 "$d" >/dev/null
want=$(expected_of "$d")
start_window "$d" "$work/state-window"
# The session's first window also starts Wine's graphics driver and
# desktop: its wait is longer, and its time is printed.
started=$SECONDS
if form=$(wait_window 图档更新器 900); then
  echo "the window: shown after $((SECONDS - started)) s"
  shot wine32-window.png
  click_client "$form" 384 123  # the start button's middle
  if box=$(wait_window 恭喜 240); then
    shot wine32-window-complete.png
    xdotool key --window "$box" Return 2>/dev/null
  else
    check "the window: the completion message" false
  fi
else
  shot wine32-no-window.png
  check "the window: the main window" false
fi
wait_for $pid 240; rc=$?
check "the window: exits 0 ($rc)" [ $rc -eq 0 ]
check "the window: one merge, as the Linux build's" [ "$(archives "$d")" = "$want" ]
check "the window: the update set is gone" set_gone "$d"

# The window, one update file missing: the error display under the
# application's title, then the window, closed; nothing changed.
d=$work/window-failure
$sample --seed 32 --frames 200 "$d" >/dev/null
rm "$d/${update_file[Graphic]}"
before=$(sums "$d")
start_window "$d" "$work/state-failure"
if box=$(wait_window 请在魔力宝贝文件夹内运行 240); then
  shot wine32-open-failure.png
  xdotool key --window "$box" Return 2>/dev/null
  if form=$(wait_window 图档更新器 60); then
    click_close "$form"
  else
    check "an open failure: the window after the error" false
  fi
else
  check "an open failure: the error display" false
fi
wait_for $pid 240; rc=$?
check "an open failure: exits 0 ($rc)" [ $rc -eq 0 ]
rm -f "$d/GraphicUpdater.exe"
check "an open failure: nothing changed" [ "$(sums "$d")" = "$before" ]

# The window on a set whose index is cut short (4 bytes past its last
# whole record, as a download cut short leaves it): the start button asks
# first; the default, No (Return), ends the program with every file as it
# was; started again, Yes (its key) merges the whole records, as the Linux
# build's --again does, and deletes the set.
d=$work/cut-short
$sample --seed 36 --frames 300 "$d" >/dev/null
printf abcd >>"$d/${update_file[Animeinfo]}"
rm -rf "$work/expected"
cp -r "$d" "$work/expected"
GRAPHIC_UPDATER_HISTORY=$work/state-native "$native" --again "$work/expected" \
  >/dev/null 2>&1
want=$(archives "$work/expected")
before=$(sums "$d")
for answer in Return y; do
  start_window "$d" "$work/state-cut-short"
  if form=$(wait_window 图档更新器 240); then
    click_client "$form" 384 123
    if box=$(wait_window 提示 120); then
      shot "wine32-cut-short-$answer.png"
      xdotool key --window "$box" $answer 2>/dev/null
    else
      check "cut short ($answer): the question" false
    fi
  else
    check "cut short ($answer): the main window" false
  fi
  if [ $answer = y ] && box=$(wait_window 恭喜 240); then
    xdotool key --window "$box" Return 2>/dev/null
  fi
  wait_for $pid 240; rc=$?
  check "cut short ($answer): exits 0 ($rc)" [ $rc -eq 0 ]
  rm -f "$d/GraphicUpdater.exe"
  if [ $answer = Return ]; then
    check "cut short, No: nothing changed" [ "$(sums "$d")" = "$before" ]
  fi
done
check "cut short, Yes: the whole records merged, as the Linux build's" \
  [ "$(archives "$d")" = "$want" ]
check "cut short, Yes: the update set is gone" set_gone "$d"

# The release's list of sums, held to its own command-line program's
# --sha256 over the files it names: the same lines, once the byte-order
# mark that Notepad needs is taken off.
names=()
while read -r _ name; do names+=("$name"); done \
  < <(tail -c +4 "$work/release/SHA256SUMS.txt" | tr -d '\r')
(cd "$work/release" && "$GU_WINE" graphic-updater.exe --sha256 "${names[@]}" \
  >"$work/sha256.out" 2>&1 </dev/null); rc=$?
check "the sums: --sha256 exits 0 ($rc)" [ $rc -eq 0 ]
check "the sums: the list starts with a byte-order mark" \
  [ "$(head -c 3 "$work/release/SHA256SUMS.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ]
check "the sums: four files listed (${names[*]})" [ ${#names[@]} -eq 4 ]
check "the sums: --sha256 prints the list's lines" \
  [ "$(tr -d '\r' <"$work/sha256.out")" = \
    "$(tail -c +4 "$work/release/SHA256SUMS.txt" | tr -d '\r')" ]

# The undo command file, the player's way: the release unpacked into a
# client folder, a set merged there by the release's command-line program,
# then the command file started by cmd from another folder, as Explorer
# starts it, a key fed to its pause: the archives are byte for byte as
# before the merge. Again: nothing to undo, refused, its status passed on.
undo_file=撤销上次更新.cmd
d=$work/undo
$sample --seed 34 --frames 300 "$d" >/dev/null
unzip -q "$zip" -d "$d"
before=$(archives "$d")
(cd "$d" && GRAPHIC_UPDATER_HISTORY=$(as_wine "$work/state-undo") \
  "$GU_WINE" graphic-updater.exe >"$work/undo-merge.out" 2>&1 </dev/null); rc=$?
check "the undo file: the merge exits 0 ($rc: $(cat "$work/undo-merge.out"))" \
  [ $rc -eq 0 ]
check "the undo file: the merge changed the archives" \
  [ "$(archives "$d")" != "$before" ]
run_undo_file() {  # OUT
  (cd "$work" && echo | GRAPHIC_UPDATER_HISTORY=$(as_wine "$work/state-undo") \
    "$GU_WINE" cmd /c "$(as_wine "$d/$undo_file")" >"$1" 2>&1)
}
run_undo_file "$work/undo.out"; rc=$?
out=$(cat "$work/undo.out")
check "the undo file: exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "the undo file: the archives are as before the merge" \
  [ "$(archives "$d")" = "$before" ]
check "the undo file: shows the undo's message" \
  grep -Eq "undid the merge begun|已撤销于" <<<"$out"
run_undo_file "$work/undo-again.out"; rc=$?
out=$(cat "$work/undo-again.out")
check "the undo file again: refused, exits 1 ($rc: $out)" [ $rc -eq 1 ]
check "the undo file again: says there is nothing to undo" \
  grep -Eq "nothing to undo|没有可以撤销的更新" <<<"$out"
check "the undo file again: the archives stay" [ "$(archives "$d")" = "$before" ]

# A set as players download it, a zip (deflated, the set in a folder),
# given to the release's command-line program: unpacked with its own
# static zlib and merged as the Linux build merges the set; the zip kept.
# The same zip again: refused as merged already (4), changing nothing.
d=$work/zipped
$sample --seed 35 --frames 300 "$d" >/dev/null
zip_want=$(expected_of "$d")
mkdir "$work/download"
(cd "$d" && python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name in sys.argv[2:]:
        z.write(name, "set/" + name)' "$work/download/set.zip" "${update_files[@]}" &&
  rm "${update_files[@]}")
zip_sum=$(sha256sum <"$work/download/set.zip")
run_zip() {  # OUT [OPTION]
  GRAPHIC_UPDATER_HISTORY=$(as_wine "$work/state-zip") "$GU_WINE" "$cli" \
    ${2:-} "$(as_wine "$d")" "$(as_wine "$work/download/set.zip")" \
    >"$1" 2>&1 </dev/null
}
run_zip "$work/zip.out"; rc=$?
check "a zipped set: exits 0 ($rc: $(cat "$work/zip.out"))" [ $rc -eq 0 ]
check "a zipped set: one merge, as the Linux build's" \
  [ "$(archives "$d")" = "$zip_want" ]
check "a zipped set: the zip is kept" \
  [ "$(sha256sum <"$work/download/set.zip")" = "$zip_sum" ]
run_zip "$work/zip-again.out"; rc=$?
check "a zipped set again: refused, exits 4 ($rc: $(cat "$work/zip-again.out"))" \
  [ $rc -eq 4 ]
check "a zipped set again: nothing changed" [ "$(archives "$d")" = "$zip_want" ]

# The command line on a set of whole character packs reusing graphics from
# all over it, with a G.bin past 128 MiB: the 32-bit program maps it in
# windows of 32 MiB, four at a time.
far=$work/far
$sample --seed 33 --far-repeat --frames 100000 "$far" >/dev/null
check "the far set's G.bin is past 128 MiB" \
  [ "$(size "$far/${update_file[Graphic]}")" -gt $((128 << 20)) ]
far_want=$(expected_of "$far")
run_cli() {  # DIR STATE
  GRAPHIC_UPDATER_HISTORY=$(as_wine "$2") "$GU_WINE" "$cli" "$(as_wine "$1")"
}
d=$work/cli
cp -r "$far" "$d"
out=$(run_cli "$d" "$work/state-cli" 2>&1); rc=$?
check "the command line: exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "the command line: says what it merged" grep -q "^merged " <<<"$out"
check "the command line: one merge, as the Linux build's" \
  [ "$(archives "$d")" = "$far_want" ]
check "the command line: the update set is gone" set_gone "$d"

# A pass under way, as its history's start line tells; then what befalls
# it. Started from here, the Windows process is this shell's child.
start_pass() {  # DIR STATE
  rm -rf "$1" "$2"
  cp -r "$far" "$1"
  # Started directly, not through a function: $! is then Wine's process,
  # which the signals below must reach.
  GRAPHIC_UPDATER_HISTORY=$(as_wine "$2") "$GU_WINE" "$cli" "$(as_wine "$1")" \
    >"$1.out" 2>&1 &
  pid=$!
  wait_line " merge set=" "$2/*.log" 240
}

# Ctrl+C is not among these: Windows runs a console's Ctrl+C handler on a
# new thread, and Wine under qemu-i386 cannot start one (the process dies
# with "wine client error: write: Bad file descriptor"), the program's or
# not. The 64-bit twin's tests under Wine and the Linux builds' cover it.
# Nor is a read fault inside a mapped window (G.bin cut short mid-pass):
# qemu-i386 hands Wine the fault without its trap number, so Wine raises
# an illegal-instruction exception ("segv_handler Got unexpected trap -1")
# where Windows raises EXCEPTION_IN_PAGE_ERROR, and the program, rightly
# not taking that for a read error, stops. Whether a run meets it depends
# on where the cut lands. The 64-bit twin's fault tests under Wine cover it.

# Killed mid-pass: the next run cuts off what it appended and merges once.
d=$work/killed
if start_pass "$d" "$work/state-killed"; then
  g="$d/$(client_path Graphic)"
  start=$(size "$g")
  for ((n = 0; n < 600; n++)); do
    [ "$(size "$g")" -gt "$start" ] && break
    sleep 0.05
  done
  kill -KILL $pid
  wait $pid 2>/dev/null
  out=$(run_cli "$d" "$work/state-killed" 2>&1); rc=$?
  check "a cut pass: the next run exits 0 ($rc: $out)" [ $rc -eq 0 ]
  check "a cut pass: one merge, as the Linux build's" \
    [ "$(archives "$d")" = "$far_want" ]
  check "a cut pass: the update set is gone" set_gone "$d"
else
  check "a cut pass: the pass began" false
fi

report
