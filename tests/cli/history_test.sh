#!/usr/bin/env bash
# The merge history as a user meets it, on generated samples: where it is
# kept (never in the client folder), --history, --undo after one and two
# merges, an undo refused, a merge already on disk whose update set was not
# deleted, a history that cannot be written, and one deleted.
#   history_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# EMULATOR: wine for the Windows build, qemu-i386 for the 32-bit Linux one.
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
source "$(dirname "$0")/preamble.sh" "$@"
export LC_ALL=C  # the English texts, whatever the locale
ainfo=${update_file[Animeinfo]} graphic=${client_file[Graphic]}
# A folder as the tool running here is told it.
as_tool() { if [ -n "$wine" ]; then echo "Z:$1"; else echo "$1"; fi; }
# The history file a --history listing names, as a path here (under Wine
# on drive Z:, which is /).
listed_file() {
  local f; f=$(sed -n 's/.*(history: \(.*\)):\{0,1\}$/\1/p' <<<"$1" | head -1)
  [ -n "$wine" ] && { f=${f#Z:}; f=${f//\\//}; }
  echo "$f"
}
state=$work/state
export GRAPHIC_UPDATER_HISTORY; GRAPHIC_UPDATER_HISTORY=$(as_tool "$state")
archives() { (cd "$1/$client_folder" && sha256sum *); }
files_in() { (cd "$1" && find . | sort); }
copy_set() {  # FROM TO: the update set's four files
  local f
  for f in "${update_files[@]}"; do cp "$1/$f" "$2/"; done
}
# The set's file sizes as --history lists them, as a pattern.
set_sizes=$(printf '%s [0-9]+, ' "${update_files[@]//./\\.}")
set_sizes=${set_sizes%, }

d=$work/client
$emu "$sample" --seed 3 --frames 200 "$d" >/dev/null
original=$(archives "$d")
listing=$(files_in "$d")

# Nothing is created among the game's files: the history is elsewhere.
out=$(run "$d" 2>&1); rc=$?
check "merge exits 0" [ $rc -eq 0 ]
check "merge prints no warning" bash -c '! grep -q warning <<<"$1"' _ "$out"
once=$(archives "$d")
check "the client folder holds only the archives" \
  [ "$(files_in "$d")" = "$(grep -vxF "$(printf './%s\n' "${update_files[@]}")" \
                             <<<"$listing")" ]
out=$(run --history "$d"); rc=$?
check "history exits 0" [ $rc -eq 0 ]
file=$(listed_file "$out")
check "the history file is in the state folder" \
  [ "$(dirname "$file")" = "$state" -a -f "$file" ]
check "history lists one merge" grep -qE '^  1\. [0-9-]+ [0-9:]+ UTC  set [0-9a-f]{16} \('"$set_sizes"' bytes\)  added [0-9]+ bytes$' <<<"$out"
check "history lists no other" [ "$(grep -c '^  [0-9]' <<<"$out")" = 1 ]
# The file: one line per event, each with its check; the folder named.
check "the file names the folder" grep -q "folder path=.*client #[0-9a-f]\{16\}$" "$file"
check "the file has a line per event" \
  [ "$(grep -cE ' (merge|merged|deleted) .*#[0-9a-f]{16}$| deleted #[0-9a-f]{16}$' "$file")" = 3 ]

# A second merge, then an undo of each: byte for byte the earlier client.
$emu "$sample" --seed 4 --frames 150 "$work/second" >/dev/null
copy_set "$work/second" "$d"
run "$d" >/dev/null 2>&1
twice=$(archives "$d")
check "the second merge grew the archives" [ "$twice" != "$once" ]
out=$(run --history "$d")
check "history lists two merges" [ "$(grep -c '^  [0-9]' <<<"$out")" = 2 ]
out=$(run --undo "$d"); rc=$?
check "undo exits 0" [ $rc -eq 0 ]
check "undo says what it removed" grep -qE '^undid the merge begun .* UTC: removed [0-9]+ bytes; the client archives are as they were before it$' <<<"$out"
check "undo restores the client after one merge" [ "$(archives "$d")" = "$once" ]
out=$(run --history "$d")
check "history marks the undone merge" grep -qE '^  2\. .*; undone .* UTC$' <<<"$out"
run --undo "$d" >/dev/null; rc=$?
check "second undo exits 0" [ $rc -eq 0 ]
check "second undo restores the original client" [ "$(archives "$d")" = "$original" ]
err=$(run --undo "$d" 2>&1); rc=$?
check "a third undo exits 1 ($rc: $err)" [ $rc -eq 1 ]
check "a third undo: nothing to undo" grep -q "nothing to undo" <<<"$err"
check "a third undo changes nothing" [ "$(archives "$d")" = "$original" ]

# Refused once something was appended since; nothing changes.
copy_set "$work/second" "$d"
run "$d" >/dev/null 2>&1
printf 'x' >>"$d/$(client_path Graphic)"
moved=$(archives "$d")
err=$(run --undo "$d" 2>&1); rc=$?
check "undo after an append exits 1" [ $rc -eq 1 ]
check "undo after an append says why" \
  grep -q "cannot undo the merge begun .*: the client archives have changed since: .*$graphic is [0-9]* bytes, the merge left it at [0-9]* bytes" <<<"$err"
check "undo after an append changes nothing" [ "$(archives "$d")" = "$moved" ]

# A merge on disk whose update set was not deleted (the cut came between
# the history's line and the deletion): the next run deletes the set and
# appends nothing. Made here by putting the set back and taking the
# deletion's line off the history.
m=$work/merged
$emu "$sample" --seed 5 --frames 100 "$m" >/dev/null
copy_set "$m" "$work"
run "$m" >/dev/null 2>&1
merged=$(archives "$m")
file=$(listed_file "$(run --history "$m")")
copy_set "$work" "$m"
sed -i '$d' "$file"
check "check says the set is merged already" \
  grep -q "merged already.*a merge would delete it and append nothing" \
  <<<"$(run --check "$m")"
out=$(run "$m" 2>&1); rc=$?
check "merged already: exits 0" [ $rc -eq 0 ]
check "merged already: says so" \
  grep -q "^the update set was merged already, by a run begun .* that did not delete it (cut short, or the set could not be deleted): deleted it, appended nothing$" <<<"$out"
check "merged already: appends nothing" [ "$(archives "$m")" = "$merged" ]
check "merged already: the set is deleted" [ ! -e "$m/$ainfo" ]
# Placed again after its deletion (extracted a second time): refused, as
# it would be added twice, unless asked again.
copy_set "$work" "$m"
out=$(run --check "$m" 2>&1); rc=$?
check "check of a set placed again exits 4 ($rc)" [ $rc -eq 4 ]
check "check of a set placed again warns" grep -q "^graphic-updater: warning: .*$ainfo: this update set was merged into this client already, on .*: a merge would refuse it without --again$" <<<"$out"
err=$(run "$m" 2>&1); rc=$?
check "a set placed again: exits 4 ($rc)" [ $rc -eq 4 ]
check "a set placed again: says when and what to do" grep -q "$ainfo: this update set was merged into this client already, on [0-9-]* [0-9:]*.*Nothing was changed. To merge it again all the same, run with --again; to take that merge back out, run --undo 1 " <<<"$err"
check "a set placed again: nothing changed" [ "$(archives "$m")" = "$merged" ]
check "a set placed again: the set stays" [ -e "$m/$ainfo" ]
check "check --again: no warning" bash -c '! grep -q "merged into this client already" <<<"$1"' _ "$(run --check --again "$m" 2>&1)"
run --again "$m" >/dev/null 2>&1; rc=$?
check "--again: exits 0" [ $rc -eq 0 ]
check "--again: merged again" [ "$(archives "$m")" != "$merged" ]
# Taken back out by undoing both merges, the set placed again merges
# without a word (one undo leaves the first merge in the client).
run --undo "$m" >/dev/null 2>&1
copy_set "$work" "$m"
run "$m" >/dev/null 2>&1; rc=$?
check "one merge left: still refused ($rc)" [ $rc -eq 4 ]
rm -f "${update_files[@]/#/$m/}"
run --undo "$m" >/dev/null 2>&1
copy_set "$work" "$m"
out=$(run "$m" 2>&1); rc=$?
check "after an undo: merges (exit $rc)" [ $rc -eq 0 ]
check "after an undo: no word of an earlier merge" bash -c '! grep -q "merged into this client already" <<<"$1"' _ "$out"

# A merge cut short (made here as a kill leaves it: the pass's first line,
# its graphic bytes appended, nothing else yet): the next run cuts them off
# and merges once.
c=$work/cut
$emu "$sample" --seed 6 --frames 100 "$c" >/dev/null
cp -r "$c" "$work/cut-once"
run "$work/cut-once" >/dev/null 2>&1
copy_set "$c" "$work"
declare -A began=()
for k in Animeinfo Anime Graphicinfo; do
  began[$k]=$(stat -c %s "$c/$(client_path $k)")
done
run "$c" >/dev/null 2>&1
file=$(listed_file "$(run --history "$c")")
head -n 2 "$file" >"$file.cut" && mv "$file.cut" "$file"  # folder, merge
for k in Animeinfo Anime Graphicinfo; do
  truncate -s "${began[$k]}" "$c/$(client_path $k)"
done
copy_set "$work" "$c"
out=$(run --history "$c")
check "history tells of the cut pass" \
  grep -q "^the last merge, begun .*, was cut short: the next run with its update set completes it$" <<<"$out"
check "check announces the cut" grep -q "^a merge would first cut off [0-9]* bytes that a merge begun .* and cut short had appended$" <<<"$(run --check "$c")"
out=$(run "$c" 2>&1); rc=$?
check "after a cut: exits 0" [ $rc -eq 0 ]
check "after a cut: says what it cut off" grep -q "^cut off [0-9]* bytes that a merge begun" <<<"$out"
check "after a cut: one merge" [ "$(archives "$c")" = "$(archives "$work/cut-once")" ]
# The whole pass on disk, cut before its end was recorded, and another
# program's bytes after it: the merge stands, its end recorded, the set
# deleted, the other program's bytes kept.
file=$(listed_file "$(run --history "$c")")
head -n 2 "$file" >"$file.cut" && mv "$file.cut" "$file"
copy_set "$work" "$c"
head -c 100000 /dev/zero >>"$c/$(client_path Graphic)"
before=$(archives "$c")
out=$(run "$c" 2>&1); rc=$?
check "a whole pass, bytes after it: exits 0 ($out)" [ $rc -eq 0 ]
check "a whole pass, bytes after it: recorded" \
  grep -q "^the update set was merged whole by a run begun .* (kept): recorded the merge, deleted the set, appended nothing$" <<<"$out"
check "a whole pass, bytes after it: nothing changed" [ "$(archives "$c")" = "$before" ]
check "a whole pass, bytes after it: the set is gone" [ ! -e "$c/$ainfo" ]
# Part of a pass, then another program's bytes: refused, nothing changed.
copy_set "$work" "$c"
run --again "$c" >/dev/null 2>&1
file=$(listed_file "$(run --history "$c")")
lines=$(wc -l <"$file")
head -n $((lines - 2)) "$file" >"$file.cut" && mv "$file.cut" "$file"
copy_set "$work" "$c"
a=$c/$(client_path Animeinfo)
truncate -s $(( $(stat -c %s "$a") - 12 )) "$a"
head -c 100000 /dev/zero >>"$c/$(client_path Graphic)"
before=$(archives "$c")
err=$(run "$c" 2>&1); rc=$?
check "another program's bytes after a cut pass: exits 1" [ $rc -eq 1 ]
check "another program's bytes after a cut pass: says what it found" \
  grep -q "was cut short.*, and something else appended to the client archives after what it had written: .*$graphic is [0-9]* bytes, and only its first [0-9]* bytes are that merge's own; nothing was changed" <<<"$err"
check "another program's bytes after a cut pass: nothing changed" [ "$(archives "$c")" = "$before" ]
check "another program's bytes after a cut pass: the set stays" [ -e "$c/$ainfo" ]
# The history cannot be written: the merge goes on, with a warning.
w=$work/unwritable
$emu "$sample" --seed 7 --frames 100 "$w" >/dev/null
printf x >"$work/afile"  # where a folder of the history's path would be
err=$(GRAPHIC_UPDATER_HISTORY=$(as_tool "$work/afile/state") run "$w" 2>&1 >/dev/null); rc=$?
check "an unwritable history: exits 0" [ $rc -eq 0 ]
check "an unwritable history: warns" grep -q "^graphic-updater: warning: the merge history could not be kept (.*); this merge can be neither completed after a cut nor undone$" <<<"$err"
check "an unwritable history: merged" [ ! -e "$w/$ainfo" ]
GRAPHIC_UPDATER_HISTORY=$(as_tool "$work/afile/state") run --history "$w" \
  >/dev/null 2>&1
check "a history that cannot be read: --history exits 1" [ $? -eq 1 ]

# Deleted, the history takes only recovery and undo with it.
rm -rf "$state"
out=$(run --history "$d"); rc=$?
check "no history: history exits 0" [ $rc -eq 0 ]
check "no history: none recorded" grep -q "^no merge into .* is recorded (history: " <<<"$out"
err=$(run --undo "$d" 2>&1); rc=$?
check "no history: undo exits 1" [ $rc -eq 1 ]
check "no history: nothing to undo" grep -q "nothing to undo" <<<"$err"

# Where the history lives without the tests' variable: the system's own
# folder for per-user state.
n=$work/nowhere
$emu "$sample" --seed 8 --frames 20 "$n" >/dev/null
if [ -n "$wine" ]; then
  out=$(env -u GRAPHIC_UPDATER_HISTORY $emu "$tool" --history "$n")
  file=$(sed -n 's/.*(history: \(.*\))$/\1/p' <<<"$out")
  check "Windows: the local application data folder" \
    grep -qiE '^C:\\users\\[^\\]+\\(AppData\\Local|Local Settings\\Application Data)\\GraphicUpdater\\[^\\]+\.log$' <<<"$file"
else
  out=$(env -u GRAPHIC_UPDATER_HISTORY XDG_STATE_HOME="$work/xdg" \
        $emu "$tool" "$n" 2>&1)
  check "XDG_STATE_HOME: merges without a warning" \
    bash -c '! grep -q warning <<<"$1"' _ "$out"
  check "XDG_STATE_HOME: the history under it" \
    [ "$(ls "$work/xdg/graphic-updater" | grep -c '\.log$')" = 1 ]
  out=$(env -u GRAPHIC_UPDATER_HISTORY -u XDG_STATE_HOME HOME="$work/home" \
        $emu "$tool" --history "$n")
  check "HOME: ~/.local/state/graphic-updater" \
    grep -qF "(history: $work/home/.local/state/graphic-updater/" <<<"$out"
fi

report
