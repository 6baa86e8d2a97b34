#!/usr/bin/env bash
# A merge cut short, and what a player may do before the next run: one
# table of situations, each run through the real program on a small
# generated set. Every one ends with the client archives byte for byte
# those of one clean merge of the set onto the client the situation says,
# nothing created in the client folder, and the update set gone.
#   recovery_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# EMULATOR: wine for the Windows build (the situations where the folder's
# name matters run there too: a trailing backslash, another case of a
# non-ASCII letter, the short name, a drive letter given to the folder),
# qemu-i386 for the 32-bit Linux one.
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
tool=$(realpath "$1") sample=$(realpath "$2") emu=${3:-}
# The English texts, whatever the locale; UTF-8, so that Wine hands the
# program names outside ASCII as they are.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
wine=; case $emu in *wine*) wine=1 ;; esac
subst_drive=
cleanup() {
  [ -n "$subst_drive" ] && rm -f "$WINEPREFIX/dosdevices/$subst_drive"
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/../support/archives.sh"
unset GRAPHIC_UPDATER_HISTORY XDG_STATE_HOME

# A folder as the tool running here is told it (under Wine, on drive Z:,
# with Windows' separators).
as_tool() {
  if [ -n "$wine" ]; then local p=${1//\//\\}; echo "Z:$p"; else echo "$1"; fi
}
# The tool, its history in STATE (a folder of the test's own).
run_in() {  # STATE ARGS...
  local state=$1; shift
  GRAPHIC_UPDATER_HISTORY=$(as_tool "$state") $emu "$tool" "$@"
}
archives() { (cd "$1/$client_folder" && sha256sum "${client_files[@]}"); }
listing() { (cd "$1" && find . | grep -vxF "$(printf './%s\n' "${update_files[@]}")" | sort); }
set_gone() {
  local f
  for f in "${update_files[@]}"; do [ ! -e "$1/$f" ] || return 1; done
}
copy_set() {  # FROM TO: the update set's four files
  local f
  for f in "${update_files[@]}"; do cp "$1/$f" "$2/"; done
}
size() { stat -c %s "$1"; }
history_of() { ls "$1"/*.log; }  # STATE: its one history file

# The original client with its update set, and one clean merge of it.
orig=$work/orig
$emu "$sample" --seed 11 --frames 300 "$orig" >/dev/null
cp -r "$orig" "$work/once"
run_in "$work/state-once" "$(as_tool "$work/once")" >/dev/null 2>&1
once=$(archives "$work/once")

# A pass cut short as a kill leaves it, in DIR with its history in STATE:
# the start line recorded; the graphic data appended whole, the graphic
# index and the animation data in part, no animation record; the update
# set in place.
cut_pass() {  # DIR STATE
  local dir=$1 state=$2 k a before after
  declare -A start=()
  for k in "${archives[@]}"; do start[$k]=$(size "$dir/$(client_path $k)"); done
  copy_set "$orig" "$dir"
  run_in "$state" "$(as_tool "$dir")" >/dev/null 2>&1
  local h; h=$(history_of "$state")
  local start; start=$(grep -n ' merge ' "$h" | tail -1 | cut -d: -f1)
  head -n "$start" "$h" >"$h.cut" && cat "$h.cut" >"$h" && rm "$h.cut"
  copy_set "$orig" "$dir"
  for k in Animeinfo Anime Graphicinfo; do
    a="$dir/$(client_path $k)"
    before=${start[$k]} after=$(size "$a")
    case $k in
      Animeinfo) truncate -s "$before" "$a" ;;
      Anime) truncate -s $((before + (after - before) / 2)) "$a" ;;
      Graphicinfo) truncate -s $((before + (after - before) / 80 * 40)) "$a" ;;
    esac
  done
}

# One situation: the client made by SETUP in a folder of its own, then the
# run the situation names (RUN, given the folder and the state), which must
# exit with STATUS; then the checks.
n=0
situation() {  # NAME SETUP RUN STATUS [EXPECTED]
  local name=$1 setup=$2 runner=$3 status=$4 expected=${5:-$once}
  n=$((n + 1))
  local dir=$work/client-$n state=$work/state-$n
  cp -r "$orig" "$dir"
  $setup "$dir" "$state"
  # The folder may have moved (a rename): the setup says where it is.
  [ -e "$work/moved-$n" ] && dir=$(cat "$work/moved-$n")
  local before; before=$(listing "$dir")
  out=$($runner "$dir" "$state" 2>&1); local rc=$?
  check "$name: exits $status (got $rc: $out)" [ $rc -eq "$status" ]
  check "$name: one clean merge" [ "$(archives "$dir")" = "$expected" ]
  check "$name: nothing created in the client folder" \
    [ "$(listing "$dir")" = "$before" ]
  check "$name: the update set is gone" set_gone "$dir"
}

plain() { run_in "$2" "$(as_tool "$1")"; }

# The cut pass, found again by the name it was made by, and by others.
situation "the same name" cut_pass plain 0
trailing() { run_in "$2" "$(as_tool "$1")/"; }
situation "a trailing separator" cut_pass trailing 0
renamed() {
  cut_pass "$1" "$2"
  mv "$1" "$1-renamed" && echo "$1-renamed" >"$work/moved-$n"
}
situation "the folder renamed after the cut" renamed plain 0
if [ -n "$wine" ]; then
  backslash() { run_in "$2" "$(as_tool "$1")\\"; }
  situation "a trailing backslash" cut_pass backslash 0
  # Another case of a letter outside ASCII: the same folder on Windows.
  upper() {
    mv "$1" "$1-Ä" && echo "$1-Ä" >"$work/moved-$n"
    cut_pass "$1-Ä" "$2"
  }
  lower() { run_in "$2" "$(as_tool "${1%-Ä}")-ä"; }
  situation "another case of a non-ASCII letter" upper lower 0
  # The short name Windows gives a long one.
  long_name() {
    mv "$1" "$1 with a long name" && echo "$1 with a long name" >"$work/moved-$n"
    cut_pass "$1 with a long name" "$2"
  }
  short() {
    local parent; parent=$(dirname "$1")
    local s; s=$($emu cmd /c "dir /x $(as_tool "$parent")" 2>/dev/null |
      tr -d '\r' | awk -v long="$(basename "$1")" \
        'index($0, long) { n = split(long, w, " "); print $(NF - n) }')
    check "a short name is given ($s)" [ -n "$s" ]
    run_in "$2" "$(as_tool "$parent")\\$s"
  }
  situation "the short name" long_name short 0
  # A drive letter given to the folder (as subst does; Wine's drive list).
  subst_drive=q:
  substituted() {
    ln -sfn "$1" "$WINEPREFIX/dosdevices/$subst_drive"
    cut_pass "$1" "$2"
  }
  on_drive() { run_in "$2" 'Q:\'; }
  situation "a drive letter given to the folder" substituted on_drive 0
  rm -f "$WINEPREFIX/dosdevices/$subst_drive"; subst_drive=
else
  linked() { ln -s "$1" "$1-link"; run_in "$2" "$1-link"; }
  situation "a link to the folder" cut_pass linked 0
  dotted() { run_in "$2" "$1/../$(basename "$1")/."; }
  situation "another spelling of the path" cut_pass dotted 0
  # A bind mount: the same folder at another place (where this machine
  # lets the test mount, in a mount namespace of its own).
  if unshare -m mount --bind / / 2>/dev/null; then
    bound() {
      mkdir "$1-bound"
      GRAPHIC_UPDATER_HISTORY=$2 unshare -m sh -c \
        'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
        "$1" "$1-bound" $emu "$tool" "$1-bound"
    }
    situation "a bind mount of the folder" cut_pass bound 0
  else
    echo "skipped: a bind mount (this machine lets no test mount)"
  fi
fi

# What the cut and the player may have left.
zeroed() {  # the graphic index torn, its unflushed tail zeros
  cut_pass "$1" "$2"
  local gi="$1/$(client_path Graphicinfo)"
  local s; s=$(size "$orig/$(client_path Graphicinfo)")
  truncate -s "$s" "$gi" && truncate -s $((s + 40 * 3 + 17)) "$gi"
}
situation "a torn graphic index, its tail zeros" zeroed plain 0
unterminated() {  # the history's last line without its newline
  cut_pass "$1" "$2"
  local h; h=$(history_of "$2")
  truncate -s $(($(size "$h") - 1)) "$h"
}
situation "the history's last line without its newline" unterminated plain 0
# A backup from before an earlier merge put back, the cut pass's set too:
# one merge of the set onto the client as the backup has it.
restored() {
  cp -r "$1" "$work/backup-$n"
  $emu "$sample" --seed 12 --frames 50 "$work/earlier-$n" >/dev/null
  copy_set "$work/earlier-$n" "$1"
  run_in "$2" "$(as_tool "$1")" >/dev/null 2>&1
  cut_pass "$1" "$2"
  local f
  for f in "${client_paths[@]}"; do cat "$work/backup-$n/$f" >"$1/$f"; done
}
situation "a backup from before an earlier merge put back" restored plain 0
# A run cut short between the deletions: the rest of the set is deleted,
# nothing merged again; there is no update set (status 3).
half_deleted() {
  run_in "$2" "$(as_tool "$1")" >/dev/null 2>&1
  copy_set "$orig" "$1"
  rm "$1/${update_file[Animeinfo]}"
  local h; h=$(history_of "$2")
  sed -i '$d' "$h"  # the deletion's line, not yet written
}
situation "the rest of a set whose deletion was cut short" half_deleted plain 3
# Another copy of the client put at the same path, holding a merge of
# another set; the cut pass's set put back: that copy is not the client
# the pass was made on, and is merged onto as it stands.
$emu "$sample" --seed 13 --frames 80 "$work/other" >/dev/null
cp -r "$orig/$client_folder"/. "$work/other/$client_folder/"
cp -r "$work/other" "$work/other-then-once"
run_in "$work/state-other" "$(as_tool "$work/other-then-once")" >/dev/null 2>&1
copy_set "$orig" "$work/other-then-once"
run_in "$work/state-other" "$(as_tool "$work/other-then-once")" >/dev/null 2>&1
replaced() {
  cut_pass "$1" "$2"
  mv "$1" "$1-gone"
  cp -r "$work/other" "$1"
  run_in "$work/state-other-$n" "$(as_tool "$1")" >/dev/null 2>&1
  copy_set "$orig" "$1"
}
situation "another copy of the client in its place" replaced plain 0 \
  "$(archives "$work/other-then-once")"

# A history that records the cut pass but cannot be written: refused,
# nothing changed, until it can be.
unwritable() {
  cut_pass "$1" "$2"
  chmod a-w "$(history_of "$2")"
}
refused_then_writable() {
  local out; out=$(run_in "$2" "$(as_tool "$1")" 2>&1); local rc=$?
  check "an unwritable history: refused ($rc)" [ $rc -eq 1 ]
  check "an unwritable history: says which and what to do" \
    grep -q "the merge history .*client-.*\.log records a merge or undo that was cut short, but cannot be written (.*); nothing was changed.*Make the history writable" <<<"$out"
  check "an unwritable history: the set stays" \
    [ -e "$1/${update_file[Animeinfo]}" ]
  chmod u+w "$(history_of "$2")"
  run_in "$2" "$(as_tool "$1")"
}
situation "a history that cannot be written" unwritable refused_then_writable 0

# A refusal names its way out, and the way out works: archives replaced
# since the cut are not those the pass began on; --forget gives the pass
# up, and the merge goes on from the archives as they stand.
replaced_archive() {
  cut_pass "$1" "$2"
  local g="$1/$(client_path Graphic)"
  cp "$g" "$g.copy" && mv "$g.copy" "$g"
  cp -r "$1" "$work/stands-$n"
  rm -f "$work/stands-$n"/"${update_files[0]}"
}
forgotten() {
  local out; out=$(run_in "$2" "$(as_tool "$1")" 2>&1); local rc=$?
  check "another client: refused ($rc)" [ $rc -eq 1 ]
  check "another client: names --forget" \
    grep -q "not the ones it was made on.*run \`graphic-updater --forget .*\` to give that merge up" <<<"$out"
  out=$(run_in "$2" --forget "$(as_tool "$1")"); rc=$?
  check "--forget exits 0 ($rc)" [ $rc -eq 0 ]
  check "--forget says what it leaves" \
    grep -q "^gave up the merge begun .* UTC that was cut short; the client archives were not touched$" <<<"$out"
  check "--forget: the archives keep the pass's bytes" \
    grep -q "^the client archives keep [0-9]* bytes past where it began" <<<"$out"
  run_in "$2" "$(as_tool "$1")"
}
# Expected: the set merged onto the archives as they stood at --forget.
stood=$work/stood
cp -r "$orig" "$stood"
cut_pass "$stood" "$work/state-stood"
rm -rf "$work/state-stood"
run_in "$work/state-stood" "$(as_tool "$stood")" >/dev/null 2>&1
situation "archives replaced since the cut, given up" replaced_archive \
  forgotten 0 "$(archives "$stood")"

# The history only under an absolute folder: a relative one would put it
# in the client folder. The merge goes on without one, and says so.
relative() {
  if [ -n "$wine" ]; then
    (cd "$1" && GRAPHIC_UPDATER_HISTORY=state $emu "$tool" .)
  else
    (cd "$1" && env -u GRAPHIC_UPDATER_HISTORY -u XDG_STATE_HOME HOME=. \
      $emu "$tool" .)
  fi
}
situation "a relative history folder" : relative 0
check "a relative history folder: says the merge has no history" \
  grep -q "warning: the merge history could not be kept (no folder for the merge history: .*relative" <<<"$out"

# Near the 4 GiB limit, with room for one merge: the cut pass's bytes are
# not counted against it (natively: sparse files).
if [ -z "$wine" ]; then
  near=$work/near-orig
  cp -r "$orig" "$near"
  g="$near/$(client_path Graphic)"
  adds=$(( $(size "$work/once/$(client_path Graphic)") - $(size "$g") ))
  truncate -s $((4294967295 - adds - adds / 2)) "$g"
  cp -r --sparse=always "$near" "$work/near-once"
  run_in "$work/state-near-once" "$work/near-once" >/dev/null 2>&1
  near_cut() {
    rm -rf "$1" && cp -r --sparse=always "$near" "$1"
    cut_pass "$1" "$2"
  }
  situation "a cut pass near 4 GiB" near_cut plain 0 \
    "$(archives "$work/near-once")"
  rm -rf "$work"/near* "$work"/client-$n
fi

# Leftovers: deleted only when their content proves them the rest of the
# set last merged here; anything else stays, named with what to do. A
# check, the listing and --verify write nothing, not even a history.
lo=0
lo_client() {  # DIR STATE: a client with one merge done and recorded
  cp -r "$orig" "$1"
  run_in "$2" "$(as_tool "$1")" >/dev/null 2>&1
}
other_bytes() {  # FROM TO: the same size, every byte another
  LC_ALL=C tr '\000-\377' '\001-\377\000' <"$1" >"$2"
}
lo_cut_deletion() {  # DIR STATE: a run cut between the deletions
  lo_client "$1" "$2"
  copy_set "$orig" "$1"
  rm "$1/${update_file[Animeinfo]}"
  local h; h=$(history_of "$2")
  sed -i '$d' "$h"  # the deletion's line, not yet written
}
kept_named() {  # OUT: the files named, and the way out
  grep -q "${update_file[Anime]}.*without the update index .*${update_file[Animeinfo]}: neither merged nor deleted.*delete them; to merge a set, put all four of its files in place" <<<"$1"
}
# A set of the same sizes, other bytes, after a completed merge; then an
# index put back with the set's other files but without the graphic data:
# the bytes decide, on every system alike.
d=$work/lo-same s=$work/lo-same-state
lo_client "$d" "$s"
for k in Anime Graphicinfo Graphic; do
  other_bytes "$orig/${update_file[$k]}" "$d/${update_file[$k]}"
done
before=$(sums "$d") hist=$(sums "$s")
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "same sizes, other bytes: no update set ($rc: $out)" [ $rc -eq 3 ]
check "same sizes, other bytes: nothing deleted" [ "$(sums "$d")" = "$before" ]
check "same sizes, other bytes: no history line" [ "$(sums "$s")" = "$hist" ]
check "same sizes, other bytes: named, with what to do" kept_named "$out"
check "same sizes, other bytes: no deletion claimed" \
  bash -c '! grep -q "^deleted" <<<"$1"' _ "$out"
rm "$d/${update_file[Anime]}" "$d/${update_file[Graphicinfo]}" \
  "$d/${update_file[Graphic]}"
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "deleted by hand: nothing more to say ($rc: $out)" \
  bash -c '[ $1 -eq 3 ] && ! grep -q "without the update index" <<<"$2"' _ "$rc" "$out"
for k in Animeinfo Anime Graphicinfo; do
  other_bytes "$orig/${update_file[$k]}" "$d/${update_file[$k]}"
done
before=$(sums "$d")
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "another index without its graphic data: refused ($rc: $out)" \
  [ $rc -eq 1 ]
check "another index without its graphic data: names it" \
  grep -q "Cannot open file .*${update_file[Graphic]}" <<<"$out"
check "another index without its graphic data: nothing deleted" \
  [ "$(sums "$d")" = "$before" ]
for k in Animeinfo Anime Graphicinfo; do
  cp "$orig/${update_file[$k]}" "$d/"
done
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "the merged index put back without its graphic data: deleted ($rc: $out)" \
  [ $rc -eq 3 ]
check "the merged index put back without its graphic data: all three gone" \
  set_gone "$d"
check "the merged set's files deleted: the archives one merge" \
  [ "$(archives "$d")" = "$once" ]

# A cut between the deletions: --check, --verify and --history change
# nothing; the merge then deletes the rest and records it.
d=$work/lo-cut s=$work/lo-cut-state
lo_cut_deletion "$d" "$s"
before=$(sums "$d") hist=$(sums "$s") tree=$(cd "$work" && find lo-cut lo-cut-state | sort)
out=$(run_in "$s" --check "$(as_tool "$d")" 2>&1); rc=$?
check "a check of the rest: no update set ($rc: $out)" [ $rc -eq 3 ]
check "a check of the rest: says what a merge would delete" \
  grep -q "^a merge would delete .*${update_file[Anime]}.*${update_file[Graphic]}: the rest of the update set merged" <<<"$out"
for mode in --check --verify --history; do
  run_in "$s" $mode "$(as_tool "$d")" >/dev/null 2>&1
  check "$mode after the cut: nothing deleted" [ "$(sums "$d")" = "$before" ]
  check "$mode after the cut: the history as it was" [ "$(sums "$s")" = "$hist" ]
  check "$mode after the cut: the folders' listing as it was" \
    [ "$(cd "$work" && find lo-cut lo-cut-state | sort)" = "$tree" ]
  run_in "$work/lo-none-state" $mode "$(as_tool "$d")" >/dev/null 2>&1
  check "$mode: no history folder created" [ ! -e "$work/lo-none-state" ]
done
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "the true rest: deleted ($rc: $out)" [ $rc -eq 3 ]
check "the true rest: says so" \
  grep -q "^deleted .*: the rest of the update set merged" <<<"$out"
check "the true rest: all gone" set_gone "$d"
check "the true rest: recorded deleted" \
  grep -q " deleted #" <<<"$(tail -1 "$(history_of "$s")")"
check "the true rest: the archives one merge" [ "$(archives "$d")" = "$once" ]

# The rest of the set stranded by what came after the cut: an undo, or
# another program's append to an archive. Named with what to do, kept;
# deleted by hand, the next run has nothing more to say.
stranded() {  # NAME AFTER-CUT
  local d=$work/lo-$lo s=$work/lo-$lo-state; lo=$((lo + 1))
  lo_cut_deletion "$d" "$s"
  $2 "$d" "$s"
  local before; before=$(sums "$d")
  out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
  check "$1: no update set ($rc: $out)" [ $rc -eq 3 ]
  check "$1: named, with what to do" kept_named "$out"
  check "$1: nothing deleted" [ "$(sums "$d")" = "$before" ]
  local f
  for f in "${update_files[@]}"; do rm -f "$d/$f"; done
  out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
  check "$1, deleted by hand: nothing more to say ($rc: $out)" \
    bash -c '[ $1 -eq 3 ] && ! grep -q "without the update index" <<<"$2"' _ "$rc" "$out"
}
undone() { run_in "$2" --undo "$(as_tool "$1")" >/dev/null 2>&1; }
appended() { printf x >>"$1/$(client_path Graphic)"; }
stranded "an undo after the cut" undone
stranded "an append after the cut" appended

report
