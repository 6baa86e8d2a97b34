#!/usr/bin/env bash
# Update sets given as arguments, through the real program: zips (the set
# at the root or in a folder at any depth) and folders, several at once,
# and zips that must be refused (a bad CRC, a name outside its folder).
#   sets_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
source "$(dirname "$0")/preamble.sh" "$@"
export LC_ALL=C
# The system's temporary folder, watched for what the tool leaves there:
# on POSIX this run's own (TMPDIR); Wine takes no TMPDIR, TMP or TEMP from
# the caller (and keeps its server in TMPDIR): its prefix's.
if [ -n "$wine" ]; then
  temp=$(find "${WINEPREFIX:-$HOME/.wine}/drive_c/users" -mindepth 2 \
    -maxdepth 4 -type d -name Temp -path "*/$(id -un)/*" | head -n 1)
  [ -n "$temp" ] || { echo "no Temp folder in the Wine prefix" >&2; exit 1; }
else
  temp=$work/tmp
  mkdir "$temp"
  export TMPDIR=$temp
fi
# A path as the tool takes it: under Wine, the Unix path by Wine's Z: drive.
arg() { if [ -n "$wine" ]; then echo "Z:${1//\//\\}"; else echo "$1"; fi; }
client_sums() { sums "$1/$client_folder"; }
no_temp_left() { [ -z "$(ls -A "$temp" | grep '^graphic-updater-')" ]; }
none_in() {  # DIR NAME...: none of the files is there
  local dir=$1 f; shift
  for f; do [ ! -e "$dir/$f" ] || return 1; done
}

# A client (c0) and two update sets apart from it (s1, s2).
$emu "$sample" --seed 3 --frames 200 "$work/c0" >/dev/null
$emu "$sample" --seed 4 --frames 150 "$work/other" >/dev/null
mkdir "$work/s1" "$work/s2"
for f in "${update_files[@]}"; do
  mv "$work/c0/$f" "$work/s1/"
  mv "$work/other/$f" "$work/s2/"
done
fresh() {  # NAME: a copy of the client alone
  cp -r "$work/c0" "$work/$1"
}
# The oracle: each set put in the client folder and merged there, one after
# the other, the way the tool always ran.
fresh ref
for s in s1 s2; do
  cp "$work/$s/"* "$work/ref/"
  (cd "$work/ref" && run >/dev/null 2>&1)
  check "the oracle merged $s" [ $? -eq 0 ]
  [ "$s" = s1 ] && ref1=$(client_sums "$work/ref")
done
ref2=$(client_sums "$work/ref")
check "the oracle's first merge appended" \
  [ "$ref1" != "$(client_sums "$work/c0")" ]
check "the oracle's second merge appended" [ "$ref2" != "$ref1" ]

# Zips, made as an archiver makes them (deflated), with the set at the root,
# inside one folder (its names in another case) or two folders down.
zip_of() {  # ZIP FOLDER PREFIX [EXTRA-NAME]
  python3 - "$@" <<'PY'
import os, sys, zipfile
out, folder, prefix = sys.argv[1:4]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(folder)):
        z.write(os.path.join(folder, name), prefix + name)
    for extra in sys.argv[4:]:
        z.writestr(extra, b'outside')
PY
}
zip_of "$work/root.zip" "$work/s1" ""
zip_of "$work/folder.zip" "$work/s1" "Update Set/"
zip_of "$work/deep.zip" "$work/s1" "Downloads/Update Set/" "Downloads/readme.txt"
python3 - "$work/folder.zip" <<'PY'
import sys, zipfile
# The same zip with upper-case names, as some archivers store them.
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    items = [(i.filename, z.read(i)) for i in z.infolist()]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in items:
        z.writestr(name.upper(), data)
PY

merge_case() {  # NAME ZIP
  local name=$1 zip=$2 dir=$work/$1 zipsum out rc
  fresh "$name"
  zipsum=$(sha256sum <"$zip")
  out=$(cd "$dir" && run "$(arg "$zip")" 2>&1); rc=$?
  check "$name: exits 0" [ $rc -eq 0 ]
  check "$name: merged as the set placed in the client" \
    [ "$(client_sums "$dir")" = "$ref1" ]
  check "$name: the zip is kept" [ "$(sha256sum <"$zip")" = "$zipsum" ]
  check "$name: the temporary folder is gone" no_temp_left
  check "$name: nothing unpacked into the client" none_in "$dir" \
    "${update_files[@]}"
  [ $rc -eq 0 ] || echo "$out" >&2
}
merge_case zip-root "$work/root.zip"
merge_case zip-folder "$work/folder.zip"
merge_case zip-deep "$work/deep.zip"

# Two sets at once, a zip and a folder: each merged in turn, its own merge,
# byte for byte as the two merged one after the other the old way.
fresh both
cp -r "$work/s2" "$work/s2-copy"
out=$(cd "$work/both" && run "$(arg "$work/root.zip")" \
  "$(arg "$work/s2-copy")" 2>&1); rc=$?
check "two sets: exits 0" [ $rc -eq 0 ]
check "two sets: as merged one after the other" \
  [ "$(client_sums "$work/both")" = "$ref2" ]
check "two sets: the folder's set deleted" none_in "$work/s2-copy" \
  "${update_files[@]}"
check "two sets: each named" grep -q "update set 2 of 2" <<<"$out"
check "two sets: the temporary folder is gone" no_temp_left
out=$(run --history "$(arg "$work/both")"); rc=$?
check "two sets: two merges in the history" \
  [ "$(grep -c "^ *[0-9]\. " <<<"$out")" = 2 ]

# The client as the program's folder: the tool put in the client, started
# from elsewhere with a zip.
fresh beside
cp "$tool" "$work/beside/"
out=$(cd "$work" && $emu "$work/beside/$(basename "$tool")" \
  "$(arg "$work/root.zip")" 2>&1); rc=$?
check "the program's folder: exits 0" [ $rc -eq 0 ]
check "the program's folder: is the client" \
  [ "$(client_sums "$work/beside")" = "$ref1" ]

# Refused zips: exit 1, nothing merged, the zip kept, nothing written
# outside the temporary folder (and that folder gone).
cp "$work/root.zip" "$work/bad-crc.zip"
python3 - "$work/bad-crc.zip" <<'PY'
import struct, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    info = z.getinfo('G.bin')
with open(path, 'r+b') as f:
    f.seek(info.header_offset + 26)
    n, m = struct.unpack('<HH', f.read(4))
    # A byte in the middle of the stored or deflated data: its CRC (or its
    # inflation) fails.
    at = info.header_offset + 30 + n + m + info.compress_size // 2
    f.seek(at)
    b = f.read(1)
    f.seek(at)
    f.write(bytes([b[0] ^ 0x10]))
PY
python3 - "$work/s1" "$work/stored-crc.zip" <<'PY'
import os, sys, zipfile
folder, out = sys.argv[1:3]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
    for name in sorted(os.listdir(folder)):
        z.write(os.path.join(folder, name), name)
with zipfile.ZipFile(out) as z:
    info = z.getinfo('A.bin')
with open(out, 'r+b') as f:
    at = info.header_offset + 30 + len(info.filename) + 5
    f.seek(at)
    b = f.read(1)
    f.seek(at)
    f.write(bytes([b[0] ^ 1]))
PY
zip_of "$work/outside.zip" "$work/s1" "" "../../evil.txt"
refuse_case() {  # NAME ZIP MESSAGE
  local name=$1 zip=$2 message=$3 dir=$work/$1 zipsum out rc
  fresh "$name"
  zipsum=$(sha256sum <"$zip")
  out=$(cd "$dir" && run "$(arg "$zip")" 2>&1); rc=$?
  check "$name: exits 1" [ $rc -eq 1 ]
  check "$name: says: $message" grep -qF "$message" <<<"$out"
  check "$name: names the zip" grep -qF "$(basename "$zip")" <<<"$out"
  check "$name: nothing merged" \
    [ "$(client_sums "$dir")" = "$(client_sums "$work/c0")" ]
  check "$name: the zip is kept" [ "$(sha256sum <"$zip")" = "$zipsum" ]
  check "$name: the temporary folder is gone" no_temp_left
  check "$name: nothing written beside the client" none_in "$dir" \
    "${update_files[@]}" evil.txt
  check "$name: nothing written above it" none_in "$work" evil.txt
  out=$(run --history "$(arg "$dir")" 2>&1)
  check "$name: no merge in the history" grep -q "^no merge into" <<<"$out"
}
refuse_case bad-crc "$work/bad-crc.zip" "is damaged"
refuse_case stored-crc "$work/stored-crc.zip" "entry A.bin fails its CRC check"
refuse_case outside "$work/outside.zip" "names a path outside its folder"
# A bad zip given after a good one: neither is merged.
fresh good-then-bad
out=$(cd "$work/good-then-bad" && run "$(arg "$work/root.zip")" \
  "$(arg "$work/stored-crc.zip")" 2>&1); rc=$?
check "a good zip, then a bad one: exits 1" [ $rc -eq 1 ]
check "a good zip, then a bad one: nothing merged" \
  [ "$(client_sums "$work/good-then-bad")" = "$(client_sums "$work/c0")" ]
check "a good zip, then a bad one: the temporary folders are gone" no_temp_left

# Modes: --check checks each set, writing nothing; --verify, --history,
# --undo and --forget take the client folder only.
fresh check
before=$(sums "$work/check")
out=$(cd "$work/check" && run --check "$(arg "$work/root.zip")" 2>&1); rc=$?
check "--check of a zip: exits 0" [ $rc -eq 0 ]
check "--check of a zip: reports frames" grep -q "200 frames" <<<"$out"
check "--check of a zip: writes nothing" [ "$(sums "$work/check")" = "$before" ]
check "--check of a zip: the temporary folder is gone" no_temp_left
for mode in --verify --history --forget; do
  err=$(cd "$work/check" && run $mode "$(arg "$work/root.zip")" 2>&1); rc=$?
  check "$mode with a zip: exits 2" [ $rc -eq 2 ]
  check "$mode with a zip: says it takes the client folder" \
    grep -qF -- "$mode takes the client folder, not an update set" <<<"$err"
done
# --undo takes a set, to take out its merge: a set never merged is found
# nowhere, and nothing changes.
err=$(cd "$work/check" && run --undo "$(arg "$work/root.zip")" 2>&1); rc=$?
check "--undo with a zip never merged: exits 1 ($rc: $err)" [ $rc -eq 1 ]
check "--undo with a zip never merged: says so" \
  grep -q "records no merge of this update set" <<<"$err"
check "--undo with a zip never merged: writes nothing" \
  [ "$(sums "$work/check")" = "$before" ]
check "--undo with a zip never merged: the temporary folder is gone" no_temp_left
err=$(cd "$work/check" && run --verify "$(arg "$work/s2")" 2>&1); rc=$?
check "--verify with a set folder: exits 2" [ $rc -eq 2 ]
err=$(run "$(arg "$work/c0")" "$(arg "$work/ref")" 2>&1); rc=$?
check "two client folders: exits 2" [ $rc -eq 2 ]
check "two client folders: said" grep -qF "more than one folder" <<<"$err"
echo notes >"$work/notes.txt"
err=$(run "$(arg "$work/notes.txt")" 2>&1); rc=$?
check "a file that is no zip: exits 2" [ $rc -eq 2 ]
echo rar >"$work/update.RAR"
err=$(cd "$work/check" && run "$(arg "$work/update.RAR")" 2>&1); rc=$?
check "a .rar: exits 2" [ $rc -eq 2 ]
check "a .rar: told to unpack it" \
  grep -qF "is a RAR or 7z archive, which this program does not read: unpack" \
  <<<"$err"
check "a .rar: nothing written" [ "$(sums "$work/check")" = "$before" ]

# The four files selected and dropped together (the window's arguments):
# their folder's set, merged once and deleted.
fresh loose
cp -r "$work/s1" "$work/loose-set"
loose=()
for f in "${update_files[@]}"; do loose+=("$(arg "$work/loose-set/$f")"); done
out=$(cd "$work/loose" && run "${loose[@]}" 2>&1); rc=$?
check "four loose files: exits 0" [ $rc -eq 0 ]
check "four loose files: merged once, as their folder" \
  [ "$(client_sums "$work/loose")" = "$ref1" ]
check "four loose files: deleted" none_in "$work/loose-set" "${update_files[@]}"

# The same command run again after its first set was merged (as after a
# kill in the second): the emptied folder is left out, the second merged;
# the whole, byte for byte, the two sets merged once each.
fresh again
cp -r "$work/s1" "$work/again-s1"
cp -r "$work/s2" "$work/again-s2"
out=$(run "$(arg "$work/again")" "$(arg "$work/again-s1")" 2>&1); rc=$?
check "run again: the first set merged" [ $rc -eq 0 ]
out=$(run "$(arg "$work/again")" "$(arg "$work/again-s1")" \
  "$(arg "$work/again-s2")" 2>&1); rc=$?
check "run again: exits 0" [ $rc -eq 0 ]
check "run again: the emptied folder left out, with a word" \
  grep -qF "again-s1 holds none of the update set's files" <<<"$out"
check "run again: as the two merged one after the other" \
  [ "$(client_sums "$work/again")" = "$ref2" ]
[ $rc -eq 0 ] || echo "$out" >&2

# Runs killed while they used a zip's set, and a copy at work: a run holds
# a claim in the folder it unpacks into for as long as it works; the next
# run removes the tool's folders whose claim no copy holds, and leaves a
# working copy's alone.
unpacked() { ls -A "$temp" | grep '^graphic-updater-' | sort; }
# The tool's folder that appeared since BEFORE (under Wine the temporary
# folder is shared with other tests' runs).
new_folder() { comm -13 <(echo "$1") <(unpacked) | head -n 1; }
# A copy started in DIR in the background, the tool itself its process
# (so that a signal reaches it): sets pid; its output in OUT.
start() {  # DIR OUT STATE ARG...
  local dir=$1 out=$2 state=$3; shift 3
  (cd "$dir" && GRAPHIC_UPDATER_HISTORY=$state exec $emu "$tool" "$@") \
    >"$out" 2>&1 &
  pid=$!
}
holds_set() {  # FOLDER: the tool's folder, its set unpacked
  [ -n "$1" ] && [ -s "$temp/$1/${update_file[Graphic]}" ]
}
as_state() { if [ -n "$wine" ]; then echo "Z:$1"; else echo "$1"; fi; }

# A client whose history a reader holds: a merge there waits for it (some
# seconds, saying so) with its set unpacked, however loaded the machine.
if [ -n "$hold_file" ] && [ -x "$hold_file" ]; then
  waiting_state=$(as_state "$work/state-waiting")
  fresh waiting
  cp -r "$work/s2" "$work/s2-waiting"
  out=$(cd "$work/waiting" && GRAPHIC_UPDATER_HISTORY=$waiting_state \
    run "$(arg "$work/s2-waiting")" 2>&1) ||
    check "a merge of the set-up: $out" false
  history=$(ls "$work/state-waiting"/*.log)
  # Starts a merge of root.zip into the client and lets it wait: sets pid
  # and mine, the folder it unpacked into.
  start_waiting() {  # NAME
    local before; before=$(unpacked)
    check "$1: a reader holds the history" hold_begin "$(arg "$history")"
    start "$work/waiting" "$work/$1.out" "$waiting_state" \
      "$(arg "$work/root.zip")"
    until grep -q 'waiting a few seconds' "$work/$1.out" ||
      ! kill -0 $pid 2>/dev/null; do sleep 0.05; done
    # Stopped: it holds its claim, whatever the time it takes from here.
    kill -STOP $pid
    mine=$(new_folder "$before")
    check "$1: waits with its set unpacked" holds_set "$mine"
  }

  start_waiting "a copy at work"
  held=$(sums "$temp/$mine")
  fresh beside-working
  out=$(cd "$work/beside-working" && run "$(arg "$work/root.zip")" 2>&1); rc=$?
  check "a run beside a copy at work: exits 0 ($out)" [ $rc -eq 0 ]
  check "a run beside a copy at work: leaves that copy's folder as it was" \
    [ "$(sums "$temp/$mine" 2>/dev/null)" = "$held" ]
  hold_end
  kill -CONT $pid
  wait $pid; rc=$?
  check "a copy at work: merges once the history is let go ($rc)" [ $rc -eq 0 ]
  check "a copy at work: its folder removed as it ends" [ ! -e "$temp/$mine" ]
  check "a copy at work: its merge recorded" \
    [ "$(GRAPHIC_UPDATER_HISTORY=$waiting_state run --history \
      "$(arg "$work/waiting")" | grep -c "^ *[0-9]\. ")" = 2 ]

  start_waiting "a run killed"
  kill -KILL $pid
  wait $pid
  hold_end
  check "a run killed: leaves its folder" [ -d "$temp/$mine" ]
  out=$(cd "$work/check" && run --check "$(arg "$work/root.zip")" 2>&1); rc=$?
  check "the run after a kill: exits 0 ($out)" [ $rc -eq 0 ]
  check "the run after a kill: removes the folder the kill left" \
    [ ! -e "$temp/$mine" ]
  [ -n "$wine" ] || check "the run after a kill: nothing left" no_temp_left
else
  check "the helper that holds a file is built (GU_HOLD_FILE=$hold_file)" false
fi

# A run killed while it unpacks a large zip (or walks the set unpacked
# from it): --check, so that a kill leaves nothing in the client. The
# folder is watched without a pause, as the whole run takes a fraction of
# a second; a run that ends before it is seen is started again.
if [ -z "$wine" ]; then
  $emu "$sample" --seed 21 --frames 300000 --min-bytes 16 --max-bytes 64 \
    "$work/big" >/dev/null
  mkdir "$work/big-set"
  for f in "${update_files[@]}"; do mv "$work/big/$f" "$work/big-set/"; done
  zip_of "$work/big.zip" "$work/big-set" ""
  killed=
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    start "$work/check" /dev/null "$GRAPHIC_UPDATER_HISTORY" --check \
      "$(arg "$work/big.zip")"
    while kill -0 $pid 2>/dev/null; do
      for f in "$temp"/graphic-updater-*/in-use.lock; do
        [ -s "$f" ] && break 2
      done
    done
    kill -KILL $pid 2>/dev/null
    wait $pid
    [ $? -eq 137 ] && { killed=1; break; }
  done
  if [ -n "$killed" ]; then
    check "a run killed while unpacking: leaves its folder" \
      [ -n "$(unpacked)" ]
    out=$(cd "$work/check" && run --check "$(arg "$work/root.zip")" 2>&1)
    rc=$?
    check "the run after it: exits 0 ($out)" [ $rc -eq 0 ]
    check "the run after it: nothing left" no_temp_left
  else
    echo "note: ten runs on a large zip each ended before it was seen" >&2
  fi
fi

report
