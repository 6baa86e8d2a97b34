#!/usr/bin/env bash
# Any merge taken out, not only the last, as a player runs it: four sets
# merged in turn, then each taken out in its own client (--undo N, or
# --undo SET found by its content) and the archives held, byte for byte,
# against the reference pass merging the other three in order into the
# pristine client; then the rest undone one by one back to the pristine
# client. A check that moves nothing; the "merged already" advice followed;
# another program's bytes after the merge (refused, nothing changed); a
# history in the released version's lines.
#   removal_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# GU_REFERENCE_MERGE: the reference pass as a program (reference-merge).
set -u
source "$(dirname "$0")/preamble.sh" "$@"
export LC_ALL=C
reference=$(realpath "$GU_REFERENCE_MERGE")
as_tool() { if [ -n "$wine" ]; then echo "Z:$1"; else echo "$1"; fi; }
archives() { (cd "$1/$client_folder" && sha256sum "${client_files[@]}"); }
copy_set() {  # FROM TO: the update set's four files
  mkdir -p "$2"
  local f
  for f in "${update_files[@]}"; do cp "$1/$f" "$2/"; done
}
graphic=$client_folder/${client_file[Graphic]}

# The pristine client, its own set (1) and three more, each kept.
$emu "$sample" --seed 11 --frames 120 --client-graphics 60 "$work/pristine" >/dev/null
copy_set "$work/pristine" "$work/set1"
for f in "${update_files[@]}"; do rm "$work/pristine/$f"; done
for k in 2 3 4; do
  $emu "$sample" --seed $((10 + k)) --frames $((60 * k)) --client-graphics 60 \
    "$work/gen$k" >/dev/null
  copy_set "$work/gen$k" "$work/set$k"
done
pristine=$(archives "$work/pristine")

# The client archives after the reference pass merged the sets named, in
# order, into a copy of the pristine client.
expected() {
  local d=$work/expected k
  rm -rf "$d"; cp -r "$work/pristine" "$d"
  for k in "$@"; do
    $emu "$reference" "$(as_tool "$d")" "$(as_tool "$work/set$k")" || return 1
  done
  archives "$d"
}
# A fresh client (case NAME) with sets 1 to 4 merged in turn by the tool,
# its history in a state folder of its own.
fresh() {
  c=$work/$1
  rm -rf "$c" "$work/state-$1"
  cp -r "$work/pristine" "$c"
  export GRAPHIC_UPDATER_HISTORY; GRAPHIC_UPDATER_HISTORY=$(as_tool "$work/state-$1")
  local k
  for k in 1 2 3 4; do
    copy_set "$work/set$k" "$work/in-$1-$k"
    run "$(as_tool "$c")" "$(as_tool "$work/in-$1-$k")" >/dev/null 2>&1 || return 1
  done
}
others() { local k; for k in 1 2 3 4; do [ "$k" = "$1" ] || echo "$k"; done; }

for out_k in 1 2 3 4; do
  fresh "n$out_k"; check "case $out_k: four merges" [ $? -eq 0 ]
  before=$(archives "$c")
  out=$(run --check --undo $out_k "$(as_tool "$c")" 2>&1); rc=$?
  check "case $out_k: the check exits 0 ($rc: $out)" [ $rc -eq 0 ]
  check "case $out_k: the check says what would move ($out)" \
    grep -qE "^taking out merge $out_k, begun .* would remove [0-9]+ bytes and lay the $((4 - out_k)) merges? after it again" <<<"$out"
  check "case $out_k: the check moves nothing" [ "$(archives "$c")" = "$before" ]
  out=$(run --undo $out_k "$(as_tool "$c")" 2>&1); rc=$?
  check "case $out_k: --undo $out_k exits 0 ($rc: $out)" [ $rc -eq 0 ]
  if [ $out_k -lt 4 ]; then
    check "case $out_k: says what it took out ($out)" \
      grep -qE "^took out merge $out_k, begun .*: removed [0-9]+ bytes, and laid the $((4 - out_k)) merges? after it again" <<<"$out"
  fi
  check "case $out_k: byte for byte the others merged in order" \
    [ "$(archives "$c")" = "$(expected $(others $out_k))" ]
  hist=$(run --history "$(as_tool "$c")" 2>&1)
  check "case $out_k: four merges listed" [ "$(grep -c '^  [0-9]\.' <<<"$hist")" = 4 ]
  check "case $out_k: merge $out_k marked ($hist)" \
    grep -qE "^  $out_k\. .*; (taken out|undone) " <<<"$hist"
  check "case $out_k: the others stand" \
    [ "$(grep -cE '; (taken out|undone) ' <<<"$hist")" = 1 ]
  check "case $out_k: no saved sets left" \
    bash -c '! ls "$1" | grep -q removal' _ "$work/state-n$out_k"
  # The rest undone one by one, the last first: the pristine client.
  for n in 1 2 3; do
    out=$(run --undo "$(as_tool "$c")" 2>&1); rc=$?
    check "case $out_k: undo $n of the rest ($rc: $out)" [ $rc -eq 0 ]
  done
  check "case $out_k: back to the pristine client" [ "$(archives "$c")" = "$pristine" ]
  err=$(run --undo "$(as_tool "$c")" 2>&1); rc=$?
  check "case $out_k: nothing more to undo ($rc)" \
    bash -c '[ $1 -eq 1 ] && grep -q "nothing to undo" <<<"$2"' _ $rc "$err"
done

# --undo SET: the set found by its content (a folder, and a zip of it).
fresh byset
copy_set "$work/set3" "$work/again3"
out=$(run --undo "$(as_tool "$c")" "$(as_tool "$work/again3")" 2>&1); rc=$?
check "by set: exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "by set: merge 3 taken out" grep -q "^took out merge 3," <<<"$out"
check "by set: byte for byte the others" [ "$(archives "$c")" = "$(expected 1 2 4)" ]
check "by set: the set given stays" [ -e "$work/again3/${update_file[Animeinfo]}" ]
out=$(run --undo "$(as_tool "$c")" "$(as_tool "$work/again3")" 2>&1); rc=$?
check "by set: once out, not found again ($rc: $out)" \
  bash -c '[ $1 -eq 1 ] && grep -q "records no merge of this update set" <<<"$2"' _ $rc "$out"
if command -v zip >/dev/null; then
  (cd "$work/set2" && zip -q "$work/set2.zip" "${update_files[@]}")
  out=$(run --undo "$(as_tool "$c")" "$(as_tool "$work/set2.zip")" 2>&1); rc=$?
  check "by zip: exits 0 ($rc: $out)" [ $rc -eq 0 ]
  check "by zip: byte for byte the others" [ "$(archives "$c")" = "$(expected 1 4)" ]
fi

# The advice of a set placed again names its merge's number, and followed
# takes out that merge alone.
fresh advice
copy_set "$work/set2" "$c"
err=$(run "$(as_tool "$c")" 2>&1); rc=$?
check "advice: refused ($rc)" [ $rc -eq 4 ]
check "advice: names --undo 2 ($err)" \
  grep -q "merged into this client already.*; to take that merge back out, run --undo 2 " <<<"$err"
for f in "${update_files[@]}"; do rm "$c/$f"; done
out=$(run --undo 2 "$(as_tool "$c")" 2>&1); rc=$?
check "advice followed: exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "advice followed: that set alone taken out" \
  [ "$(archives "$c")" = "$(expected 1 3 4)" ]

# Another program's bytes after the merges: refused, nothing changed; the
# same between two merges.
fresh foreign
printf 'another program' >>"$c/$graphic"
before=$(archives "$c")
err=$(run --undo 2 "$(as_tool "$c")" 2>&1); rc=$?
check "foreign at the end: refused ($rc: $err)" [ $rc -eq 1 ]
check "foreign at the end: says so" grep -q "no merge recorded in the history wrote" <<<"$err"
check "foreign at the end: nothing changed" [ "$(archives "$c")" = "$before" ]
check "foreign at the end: nothing saved" \
  bash -c '! ls "$1" | grep -q removal' _ "$work/state-foreign"
c=$work/between; rm -rf "$c" "$work/state-between"; cp -r "$work/pristine" "$c"
GRAPHIC_UPDATER_HISTORY=$(as_tool "$work/state-between")
for k in 1 2; do copy_set "$work/set$k" "$work/b$k"; run "$(as_tool "$c")" "$(as_tool "$work/b$k")" >/dev/null 2>&1; done
printf 'another program' >>"$c/$graphic"
copy_set "$work/set3" "$work/b3"; run "$(as_tool "$c")" "$(as_tool "$work/b3")" >/dev/null 2>&1
before=$(archives "$c")
err=$(run --undo 1 "$(as_tool "$c")" 2>&1); rc=$?
check "foreign between: refused ($rc: $err)" [ $rc -eq 1 ]
check "foreign between: nothing changed" [ "$(archives "$c")" = "$before" ]
out=$(run --undo "$(as_tool "$c")" 2>&1); rc=$?
check "foreign between: the last still undoes ($rc: $out)" [ $rc -eq 0 ]

# A history in the released version's lines (no fingerprints, content
# hashes, system run or buffers): a merge of it taken out all the same.
fresh released
file=$(ls "$work/state-released"/client-*.log)
python3 - "$file" <<'PY'
import re, sys
def fnv(b):
    h = 0xcbf29ce484222325
    for c in b:
        h = ((h ^ c) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h
lines = []
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    body = line[:-18]
    for field in ("client", "content", "sums", "boot", "buffers"):
        body = re.sub(" %s=[^ ]*" % field, "", body)
    lines.append("%s #%016x" % (body, fnv(body.encode())))
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
check "released lines: no content hashes" bash -c '! grep -q "sums=\|content=" "$1"' _ "$file"
out=$(run --undo 2 "$(as_tool "$c")" 2>&1); rc=$?
check "released lines: exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "released lines: byte for byte the others" \
  [ "$(archives "$c")" = "$(expected 1 3 4)" ]
report
