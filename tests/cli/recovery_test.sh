#!/usr/bin/env bash
# A merge cut short, and what a player may do before the next run: one
# table of situations, each run through the real program on a small
# generated set. Every one ends with the client archives byte for byte
# those of one clean merge of the set onto the client the situation says,
# nothing created in the client folder, and the update set gone. Where the
# run must refuse (another program's bytes after the pass, a set merged
# already), it changes nothing, and the way out it names is followed.
#   recovery_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# EMULATOR: wine for the Windows build (the situations where the folder's
# name matters run there too: a trailing backslash, another case of a
# non-ASCII letter, the short name, a drive letter given to the folder),
# qemu-i386 for the 32-bit Linux one.
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
source "$(dirname "$0")/preamble.sh" "$@"
# The English texts, whatever the locale; UTF-8, so that Wine hands the
# program names outside ASCII as they are.
export LC_ALL=C.UTF-8
subst_drive= locked=
cleanup() {
  [ "$BASHPID" = "$work_owner" ] || return 0  # see preamble.sh
  [ -n "$subst_drive" ] && rm -f "$WINEPREFIX/dosdevices/$subst_drive"
  [ -n "$locked" ] && unlock_folder "$locked"
  rm -rf "$work"
}
trap cleanup EXIT
unset GRAPHIC_UPDATER_HISTORY XDG_STATE_HOME
# The tool as its test build (GU_TEST_BOOT_TOOL), which takes the system's
# run from GRAPHIC_UPDATER_TEST_BOOT: one run for the whole script, another
# where a situation stands for a restart.
if [ -n "${GU_TEST_BOOT_TOOL:-}" ] && [ -x "$GU_TEST_BOOT_TOOL" ]; then
  tool=$(realpath "$GU_TEST_BOOT_TOOL")
else
  check "the test build of the tool is given (GU_TEST_BOOT_TOOL=${GU_TEST_BOOT_TOOL:-})" false
fi
export GRAPHIC_UPDATER_TEST_BOOT="the tests' run"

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

# A merge the setup needs, which must succeed (else what follows and what
# it is compared with are not what they claim): the set in DIR, or in the
# folder SET apart from it.
setup_merge() {  # STATE DIR [SET]
  local out; out=$(run_in "$1" "$(as_tool "$2")" ${3:+"$(as_tool "$3")"} 2>&1) ||
    check "a merge of the set-up: $out" false
}

# The original client with its update set, and one clean merge of it.
orig=$work/orig
$emu "$sample" --seed 11 --frames 300 "$orig" >/dev/null
cp -r "$orig" "$work/once"
run_in "$work/state-once" "$(as_tool "$work/once")" >/dev/null 2>&1
once=$(archives "$work/once")

# A pass cut short as a kill leaves it, in DIR with its history in STATE:
# the start line recorded; the graphic data appended whole (and flushed),
# the write of the graphic index under way, part of it there; nothing of
# the animation data or index; the update set in place.
cut_pass() {  # DIR STATE
  local dir=$1 state=$2 k a before after
  declare -A start=()
  for k in "${archives[@]}"; do start[$k]=$(size "$dir/$(client_path $k)"); done
  copy_set "$orig" "$dir"
  ${cut_run:-run_in} "$state" "$(as_tool "$dir")" >/dev/null 2>&1
  local h; h=$(history_of "$state")
  local start; start=$(grep -n ' merge ' "$h" | tail -1 | cut -d: -f1)
  head -n "$start" "$h" >"$h.cut" && cat "$h.cut" >"$h" && rm "$h.cut"
  copy_set "$orig" "$dir"
  for k in Animeinfo Anime Graphicinfo; do
    a="$dir/$(client_path $k)"
    before=${start[$k]} after=$(size "$a")
    case $k in
      Animeinfo | Anime) truncate -s "$before" "$a" ;;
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
# Only a restart can leave bytes that the pass did not write where it
# wrote (a power cut): the system's run is another than the cut pass's.
restarted() { GRAPHIC_UPDATER_TEST_BOOT="after a restart" plain "$@"; }
situation "a torn graphic index, its tail zeros, after a restart" zeroed \
  restarted 0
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

# Archives replaced by byte-identical copies since the cut (new files, the
# same bytes): the same client by content. The pass is cut back, and the
# merge is one clean merge onto the original client.
identical_copies() {  # DIR: each client archive replaced by a copy of it
  local k a
  for k in "${archives[@]}"; do
    a="$1/$(client_path $k)"
    cp "$a" "$a.copy" && mv "$a.copy" "$a"
  done
}
replaced_archive() {
  cut_pass "$1" "$2"
  identical_copies "$1"
}
situation "archives replaced by identical copies since the cut" \
  replaced_archive plain 0
copies_n=$n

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

# Another program appends to the archives after a cut (the game's patcher,
# say), within what the cut pass could have written: its bytes are never
# cut. The run refuses, changing nothing; --forget, then a merge, appends
# after them, the cut pass's bytes left where nothing reaches them.
foreign_bytes() { printf 'another program %.0s' $(seq "$1") | head -c "$1"; }
appended_after_cut() {
  cut_pass "$1" "$2"
  foreign_bytes 80 >>"$1/$(client_path Graphicinfo)"
}
kept=$work/kept
cp -r "$orig" "$kept"
appended_after_cut "$kept" "$work/state-kept"
rm -rf "$work/state-kept"
run_in "$work/state-kept" "$(as_tool "$kept")" >/dev/null 2>&1
refused_kept_forgotten() {
  local before; before=$(archives "$1")
  local out; out=$(run_in "$2" "$(as_tool "$1")" 2>&1); local rc=$?
  check "another program's bytes: refused ($rc: $out)" [ $rc -eq 1 ]
  check "another program's bytes: says so and names --forget" \
    grep -q "something else appended to the client archives after what it had written: .*Graphicinfo.* graphic-updater --forget" <<<"$out"
  check "another program's bytes: nothing changed" \
    [ "$(archives "$1")" = "$before" ]
  check "another program's bytes: the set stays" \
    [ -e "$1/${update_file[Animeinfo]}" ]
  run_in "$2" --forget "$(as_tool "$1")" >/dev/null
  run_in "$2" "$(as_tool "$1")"
}
situation "another program appends after a cut" appended_after_cut \
  refused_kept_forgotten 0 "$(archives "$kept")"
# A run cut after its merged archives were recorded, before the deletions;
# then another program appends: the set is deleted, not merged again, and
# the other program's bytes stay.
merged_then_appended() {
  run_in "$2" "$(as_tool "$1")" >/dev/null 2>&1
  copy_set "$orig" "$1"
  sed -i '$d' "$(history_of "$2")"  # the deletion's line, not yet written
  foreign_bytes 300 >>"$1/$(client_path Graphic)"
  foreign_bytes 40 >>"$1/$(client_path Graphicinfo)"
}
cp -r "$work/once" "$work/once-appended"
foreign_bytes 300 >>"$work/once-appended/$(client_path Graphic)"
foreign_bytes 40 >>"$work/once-appended/$(client_path Graphicinfo)"
situation "another program appends after the merge, before the deletions" \
  merged_then_appended plain 0 "$(archives "$work/once-appended")"
check "after the merge and another program's bytes: says the set was merged" \
  grep -q "^the update set was merged already" <<<"$out"
# The same, the cut within the pass's last write: the whole pass was on
# disk, only its end not recorded. It is recorded, and the set deleted.
whole_then_appended() {
  run_in "$2" "$(as_tool "$1")" >/dev/null 2>&1
  copy_set "$orig" "$1"
  local h; h=$(history_of "$2")
  sed -i '$d' "$h" && sed -i '$d' "$h"  # neither "deleted" nor "merged"
  foreign_bytes 300 >>"$1/$(client_path Graphic)"
}
cp -r "$work/once" "$work/once-appended-g"
foreign_bytes 300 >>"$work/once-appended-g/$(client_path Graphic)"
situation "another program appends after a pass cut before it recorded its end" \
  whole_then_appended plain 0 "$(archives "$work/once-appended-g")"
check "a whole pass, another program's bytes after it: recorded" \
  grep -q "^the update set was merged whole by a run begun .* cut short before it recorded its end" <<<"$out"
# The history is never passed over. One that cannot be read (a folder in
# its place; natively, as another account, that account's file) is
# refused, changing nothing, until it can be read. A merge that starts
# while a reader (as --history and --check hold it) holds the history
# waits, then records its start, or refuses: never merges unrecorded; so a
# cut after it is completed as one merge.
exec {err_copy}>&2
unread_refused() {  # DIR STATE ARGS...: the run refused, nothing changed
  local dir=$1 state=$2 h; shift 2
  h=$(cat "$work/history-$n")
  local before; before=$(archives "$dir")
  local history; history=$(sha256sum <"$h" 2>/dev/null || echo folder)
  local out; out=$("$@" 2>&1); local rc=$?
  check "$what: refused ($rc: $out)" [ $rc -eq 1 ]
  check "$what: names the history and the way out" grep -q \
    "the merge history .*$(basename "$h") cannot be read (.*); nothing was changed.*Let this user read and write the history" <<<"$out"
  check "$what: the archives unchanged" [ "$(archives "$dir")" = "$before" ]
  check "$what: the set stays" [ -e "$dir/${update_file[Animeinfo]}" ]
  check "$what: the history unchanged" \
    [ "$(sha256sum <"$h" 2>/dev/null || echo folder)" = "$history" ]
}
folder_in_place() {
  cut_pass "$1" "$2"
  local h; h=$(history_of "$2")
  echo "$h" >"$work/history-$n"
  mv "$h" "$2/aside" && mkdir "$h"
}
folder_then_file() {
  what="a folder in the history's place"
  unread_refused "$1" "$2" run_in "$2" "$(as_tool "$1")"
  local h; h=$(cat "$work/history-$n")
  rmdir "$h" && mv "$2/aside" "$h"
  run_in "$2" "$(as_tool "$1")"
}
situation "a folder in the history's place" folder_in_place folder_then_file 0
if [ -z "$emu" ] && [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  # The other account runs a copy of the tool of its own: the build may lie
  # where it cannot reach (a clone under a folder others cannot enter).
  nobody_tool=$work/nobody-tool/$(basename "$tool")
  mkdir -p "$(dirname "$nobody_tool")" && cp "$tool" "$nobody_tool" &&
    chmod 755 "$(dirname "$nobody_tool")" "$nobody_tool"
  as_nobody() {  # STATE DIR
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
      env GRAPHIC_UPDATER_HISTORY="$1" "$nobody_tool" "$2"
  }
  others_history() {  # the client and state nobody's, the history root's
    cut_pass "$1" "$2"
    local h; h=$(history_of "$2")
    echo "$h" >"$work/history-$n"
    chmod 755 "$work" && chown -R nobody "$1" "$2" && chmod 600 "$h"
    chown root "$h"
  }
  others_then_own() {
    what="another account's history"
    unread_refused "$1" "$2" as_nobody "$2" "$1"
    chown nobody "$(cat "$work/history-$n")"
    as_nobody "$2" "$1"
  }
  situation "another account's history" others_history others_then_own 0
else
  echo "skipped: another account's history (needs root and setpriv, natively)"
fi

# Readers of the history: a helper holds it as --history does.
if [ -n "$hold_file" ] && [ -x "$hold_file" ]; then
  # An earlier merge, so that there is a history to hold; the set in place.
  $emu "$sample" --seed 12 --frames 50 "$work/earlier" >/dev/null
  earlier_merged() {
    copy_set "$work/earlier" "$1"
    setup_merge "$2" "$1"
    copy_set "$orig" "$1"
  }
  cp -r "$orig" "$work/after-earlier"
  earlier_merged "$work/after-earlier" "$work/state-after-earlier"
  setup_merge "$work/state-after-earlier" "$work/after-earlier"
  after_earlier=$(archives "$work/after-earlier")

  held_throughout() {
    local h; h=$(history_of "$2")
    local before history
    before=$(archives "$1") history=$(sha256sum <"$h")
    check "a reader holds the history" hold_begin "$(as_tool "$h")"
    local out; out=$(run_in "$2" "$(as_tool "$1")" 2>&1); local rc=$?
    hold_end
    check "held throughout: refused ($rc: $out)" [ $rc -eq 1 ]
    check "held throughout: waited, then named the history" grep -q \
      "waiting a few seconds.*the merge history .*$(basename "$h") stayed held" \
      <<<"${out//$'\n'/ }"
    check "held throughout: the archives unchanged" [ "$(archives "$1")" = "$before" ]
    check "held throughout: the history unchanged" [ "$(sha256sum <"$h")" = "$history" ]
    check "held throughout: the set stays" [ -e "$1/${update_file[Animeinfo]}" ]
    run_in "$2" "$(as_tool "$1")"
  }
  situation "a reader holding the history throughout" earlier_merged \
    held_throughout 0 "$after_earlier"

  # The merge of a cut pass, started while a reader holds the history; the
  # reader lets go once the merge says it waits.
  racing() {  # STATE DIR-AS-TOOL, as run_in
    local h; h=$(history_of "$1")
    local starts; starts=$(grep -c ' merge ' "$h")
    local before; before=$(archives "$race_dir")
    check "a reader holds the history" hold_begin "$(as_tool "$h")" 2>&$err_copy
    run_in "$1" "$2" >/dev/null 2>"$work/race-$n" &
    local merge=$!
    until grep -q 'waiting a few seconds' "$work/race-$n" ||
      ! kill -0 $merge 2>/dev/null; do sleep 0.05; done
    hold_end
    wait $merge; local rc=$?
    if [ $rc -eq 0 ]; then
      check "racing a reader: the merge waited" \
        grep -q 'waiting a few seconds' "$work/race-$n" 2>&$err_copy
      check "racing a reader: its start recorded" \
        [ "$(grep -c ' merge ' "$h")" -eq $((starts + 1)) ] 2>&$err_copy
    else
      # The wait ran out (a loaded machine): refused, nothing changed.
      check "racing a reader: refused, else merged ($rc)" [ $rc -eq 1 ] \
        2>&$err_copy
      check "racing a reader: nothing changed" \
        [ "$(archives "$race_dir")" = "$before" ] 2>&$err_copy
      run_in "$1" "$2"
    fi
  }
  raced_then_cut() {
    earlier_merged "$1" "$2"
    race_dir=$1 cut_run=racing cut_pass "$1" "$2"
  }
  situation "a merge that waited for a reader, then cut" raced_then_cut \
    plain 0 "$after_earlier"
  rm -rf "$work"/earlier "$work"/after-earlier "$work"/state-after-earlier
else
  check "the helper that holds a file is built (GU_HOLD_FILE=$hold_file)" false
fi
# The client known by its content, whatever its folder's identity: the
# folder moved to another file system after the cut (a tmpfs mounted in a
# mount namespace of the test's own, the folder moved back for the checks)
# has its history found and taken up: one clean merge. An undo after the
# archives were replaced by identical copies undoes the merge.
if [ -z "$wine" ] && unshare -m mount -t tmpfs tmpfs "$work" 2>/dev/null; then
  elsewhere() {  # DIR STATE [ARGS...]: the tool given ARGS, then the folder
    mkdir -p "$work/disk-$n"
    GRAPHIC_UPDATER_HISTORY=$2 unshare -m sh -c \
      'disk=$1 dir=$2; shift 2
       mount -t tmpfs tmpfs "$disk" && mv "$dir" "$disk/client" || exit 99
       "$@"; rc=$?; mv "$disk/client" "$dir"; exit $rc' sh \
      "$work/disk-$n" "$1" $emu "$tool" "${@:3}" "$work/disk-$n/client"
  }
  situation "the folder moved to another file system after the cut" \
    cut_pass elsewhere 0
  check "moved: the history taken up, none left behind" \
    [ "$(ls "$work/state-$n" | grep -c '\.log$')" -eq 1 ]
else
  echo "skipped: the folder moved to another file system (this machine lets no test mount)"
fi
copies=$work/client-$copies_n
identical_copies "$copies"
out=$(run_in "$work/state-$copies_n" --undo "$(as_tool "$copies")" 2>&1); rc=$?
check "identical copies: --undo exits 0 ($rc: $out)" [ $rc -eq 0 ]
check "identical copies: --undo gives the client back" \
  [ "$(archives "$copies")" = "$(archives "$orig")" ]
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

# Another program's whole animations after a pass cut in its graphic data
# (part of it, or all of it and nothing above): the other program (the
# game's patcher; here the tool with a history of its own, merging another
# set) appends to all four archives. With a restart since or without, the
# archives are no moment of the pass with only its own bytes: the run
# refuses, changing nothing; --forget, then a merge, merges the set once
# after the other program's bytes, which stay byte for byte where they are.
$emu "$sample" --seed 13 --frames 80 "$work/patch" >/dev/null
cut_in_graphics() {  # DIR STATE half|whole: the graphic data, nothing above
  cut_pass "$1" "$2"
  local k g="$1/$(client_path Graphic)"
  for k in Animeinfo Anime Graphicinfo; do
    truncate -s "$(size "$orig/$(client_path $k)")" "$1/$(client_path $k)"
  done
  local start; start=$(size "$orig/$(client_path Graphic)")
  [ "$3" = whole ] || truncate -s $((start + ($(size "$g") - start) / 2)) "$g"
}
patched() {  # DIR STATE half|whole: then the patch merged by another history
  cut_in_graphics "$@"
  mkdir "$1-patch" && copy_set "$work/patch" "$1-patch"
  setup_merge "$1-patch-state" "$1" "$1-patch"
}
patched_cut() { patched "$1" "$2" "$cut"; }
refused_until_forgotten() {  # DIR STATE: the first run as $first_run runs it
  local h; h=$(history_of "$2")
  local before history; before=$(archives "$1") history=$(sha256sum <"$h")
  cp -r "$1/$client_folder" "$work/patched-$n"
  local out; out=$($first_run "$1" "$2" 2>&1); local rc=$?
  check "$what: refused ($rc: $out)" [ $rc -eq 1 ]
  check "$what: says another program appended, names --forget" grep -q \
    "was cut short, and something else appended to the client archives after what it had written: .* is [0-9]* bytes, and only its first [0-9]* bytes are that merge's own; nothing was changed.*graphic-updater --forget" <<<"$out"
  check "$what: nothing changed" [ "$(archives "$1")" = "$before" ]
  check "$what: the history unchanged" [ "$(sha256sum <"$h")" = "$history" ]
  check "$what: the set stays" [ -e "$1/${update_file[Animeinfo]}" ]
  run_in "$2" --forget "$(as_tool "$1")" >/dev/null
  plain "$1" "$2"; rc=$?
  check "$what: the archives sound" \
    run_in "$2" --verify "$(as_tool "$1")" >/dev/null
  local f
  for f in "${client_files[@]}"; do
    check "$what: $f keeps the other program's bytes at their place" \
      cmp -s -n "$(size "$work/patched-$n/$f")" "$work/patched-$n/$f" \
        "$1/$client_folder/$f"
  done
  return $rc
}
for cut in half whole; do
  p=$work/patched-once
  cp -r "$orig" "$p" && patched "$p" "$p-state" $cut
  rm -rf "$p-state" && setup_merge "$p-state" "$p"
  expected=$(archives "$p")
  rm -rf "$p" "$p"-*
  for first_run in plain restarted; do
    what="the graphic data cut ($cut), another program's animations after it ($first_run)"
    situation "$what" patched_cut refused_until_forgotten 0 "$expected"
  done
done

# Another install of the game beside the client (a copy of it, grown since
# by a newer installer's graphics), merged into while the client has a cut
# pass in the same history folder: its content up to the pass's start is
# the client's, but nothing of the pass is in it, so it takes nothing of
# the client's history (with a restart since or without) and merges once
# onto itself; a history of its own (an earlier merge) stays its own. The
# client then recovers its own cut pass.
le32() {  # N: four bytes, little-endian
  printf "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
    $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
newer_installer() {  # DIR COUNT: graphics appended, each record sound
  local gi="$1/$(client_path Graphicinfo)" g="$1/$(client_path Graphic)" i len
  for ((i = 0; i < $2; i++)); do
    len=$((300 + 97 * i))
    # Numbered by its position, pointing at its bytes; the rest as the
    # last record has it.
    { le32 $(($(size "$gi") / 40)); le32 "$(size "$g")"; le32 $len
      tail -c 28 "$gi"; } >"$gi.record"
    cat "$gi.record" >>"$gi" && rm "$gi.record"
    foreign_bytes $len >>"$g"
  done
}
$emu "$sample" --seed 12 --frames 50 "$work/earlier-set" >/dev/null
rm -r "$work/earlier-set/BIN"
# The cut client in DIR-x, its history copied aside to be held against.
cut_beside() {  # DIR STATE
  cp -r "$orig" "$1-x" && cut_pass "$1-x" "$2"
  local h; h=$(history_of "$2")
  echo "$h" >"$work/x-history-$n" && cp "$h" "$work/x-history-$n.copy"
}
installed_beside() {
  cut_beside "$1" "$2"
  newer_installer "$1" 4
}
installed_merged_beside() {  # the install with an earlier merge of its own
  installed_beside "$1" "$2"
  mkdir "$1-earlier" && copy_set "$work/earlier-set" "$1-earlier"
  setup_merge "$2" "$1" "$1-earlier"
  local own; own=$(history_of "$2" | grep -vxF "$(cat "$work/x-history-$n")")
  echo "$own" >"$work/own-history-$n" && cp "$own" "$work/own-history-$n.copy"
}
# The client beside: its history as it was, then its cut pass recovered.
client_recovers() {  # NAME
  local x=$work/client-$n-x h; h=$(cat "$work/x-history-$n")
  [ -d "$x" ] || mv "$x-away" "$x"
  check "$1: the client's history untouched" cmp -s "$h" "$work/x-history-$n.copy"
  local out; out=$(plain "$x" "$work/state-$n" 2>&1); local rc=$?
  check "$1: then the client recovers ($rc: $out)" \
    bash -c '[ $1 -eq 0 ] && grep -q "^cut off [0-9]* bytes that a merge begun" <<<"$2"' _ "$rc" "$out"
  check "$1: the client one clean merge" [ "$(archives "$x")" = "$once" ]
  check "$1: the client's set gone" set_gone "$x"
}
for extra in installed installed-merged; do
  p=$work/$extra-once
  cp -r "$orig" "$p" && newer_installer "$p" 4
  if [ $extra = installed-merged ]; then
    mkdir "$p-earlier" && copy_set "$work/earlier-set" "$p-earlier"
    setup_merge "$p-state" "$p" "$p-earlier"
  fi
  setup_merge "$p-state" "$p"
  expected=$(archives "$p")
  rm -rf "$p" "$p"-*
  for first_run in plain restarted; do
    what="another install beside a cut client"
    [ $extra = installed ] || what+=", with a merge of its own"
    what+=" ($first_run)"
    situation "$what" ${extra/-/_}_beside $first_run 0 "$expected"
    check "$what: two histories, nothing set aside" \
      [ "$(ls "$work/state-$n" | wc -l)" -eq 2 ]
    if [ $extra = installed-merged ]; then
      h=$(cat "$work/own-history-$n") c=$work/own-history-$n.copy
      check "$what: its own history kept, the merge added to it" \
        bash -c '[ $(stat -c %s "$1") -gt $(stat -c %s "$2") ] &&
          cmp -s -n $(stat -c %s "$2") "$1" "$2"' _ "$h" "$c"
    fi
    client_recovers "$what"
  done
done

# A backup of the client made before its pass was cut, merged into while
# the client is moved away: it is the client at the pass's start, holding
# nothing of the pass, so it takes nothing of the client's history (with a
# restart since or without) and merges once; the client, moved back,
# recovers its own cut pass as one clean merge.
backup_beside() {  # DIR STATE: DIR the backup of DIR-x, cut and moved away
  cut_beside "$1" "$2"
  mv "$1-x" "$1-x-away"
}
for first_run in plain restarted; do
  what="a backup from before the cut, the client moved away ($first_run)"
  situation "$what" backup_beside $first_run 0
  check "$what: two histories, the client's and the backup's" \
    [ "$(ls "$work/state-$n" | wc -l)" -eq 2 ]
  client_recovers "$what"
done

# A pass cut after its animation index was written (every byte there, its
# end not recorded), then the folder's identity changed: the archives
# replaced by identical copies; natively also the folder moved to another
# file system (below). --check says the set was merged whole; the merge
# records it and deletes the set, appending nothing.
whole_unrecorded() {
  setup_merge "$2" "$1"
  copy_set "$orig" "$1"
  local h; h=$(history_of "$2")
  sed -i '$d' "$h" && sed -i '$d' "$h"  # neither "deleted" nor "merged"
}
whole_unrecorded_copied() { whole_unrecorded "$@" && identical_copies "$1"; }
here() {  # DIR STATE [ARGS...]: the tool given ARGS, then the folder
  local dir=$1 state=$2; shift 2
  run_in "$state" "$@" "$(as_tool "$dir")"
}
checked_then_merged() {  # DIR STATE: --check, then the merge, as $reach runs them
  local before; before=$(archives "$1")
  local out; out=$($reach "$1" "$2" --check 2>&1); local rc=$?
  check "$what: --check exits 0 ($rc: $out)" [ $rc -eq 0 ]
  check "$what: --check says the set was merged whole" grep -q \
    "^the update set was merged whole by a run begun .* that was cut short before it recorded its end: a merge would record it, delete the set and append nothing$" <<<"$out"
  check "$what: --check changes nothing" [ "$(archives "$1")" = "$before" ]
  check "$what: --check deletes nothing" [ -e "$1/${update_file[Animeinfo]}" ]
  $reach "$1" "$2"
}
merged_whole_said() {
  check "$what: says so" grep -q \
    "^the update set was merged whole by a run begun .* that was cut short before it recorded its end: recorded the merge, deleted the set, appended nothing$" <<<"$out"
  check "$what: its end recorded" \
    grep -q " merged end=" "$(history_of "$work/state-$n")"
}
what="merged whole, unrecorded, archives replaced by identical copies" reach=here
situation "$what" whole_unrecorded_copied checked_then_merged 0
merged_whole_said

# "Merged already" is decided by the set's bytes in the archives. Another
# version of a merged set (the same animation index, other graphic bytes
# of the same size) is refused, told as such; --check warns of it.
d=$work/version s=$work/version-state
cp -r "$orig" "$d" && setup_merge "$s" "$d"
copy_set "$orig" "$d" && other_bytes "$orig/${update_file[Graphic]}" "$d/${update_file[Graphic]}"
before=$(sums "$d") hist=$(sums "$s")
out=$(run_in "$s" --check "$(as_tool "$d")" 2>&1); rc=$?
check "another version: --check exits 4 ($rc: $out)" [ $rc -eq 4 ]
check "another version: --check warns" grep -q \
  "warning: .*${update_file[Animeinfo]}: another version of this update set was merged into this client on .*: a merge would refuse it without --again$" <<<"$out"
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "another version: refused ($rc: $out)" [ $rc -eq 4 ]
check "another version: says so, and the way out" grep -q \
  "${update_file[Animeinfo]}: another version of this update set (the same animation index, other content) was merged into this client on .* Nothing was changed.*run with --again; to take that merge back out, run --undo 1 " <<<"$out"
check "another version: nothing changed, nothing deleted" [ "$(sums "$d")" = "$before" ]
check "another version: no history line" [ "$(sums "$s")" = "$hist" ]
# A set whose bytes are gone from the archives (a backup from before its
# merge put back, then a larger set merged over where it was): placed
# again, it merges without a question, onto the client as it stands.
$emu "$sample" --seed 14 --frames 600 "$work/larger-set" >/dev/null
rm -r "$work/larger-set/BIN"
over_backup() {  # DIR STATE: merged, the backup put back, the larger set merged
  cp -r "$1/$client_folder" "$1-backup"
  setup_merge "$2" "$1"
  local f
  for f in "${client_files[@]}"; do cat "$1-backup/$f" >"$1/$client_folder/$f"; done
  mkdir "$1-larger" && copy_set "$work/larger-set" "$1-larger"
  setup_merge "$2" "$1" "$1-larger"
  copy_set "$orig" "$1"
}
p=$work/over-backup-once
cp -r "$orig" "$p" && mkdir "$p-larger" && copy_set "$work/larger-set" "$p-larger"
setup_merge "$p-state" "$p" "$p-larger" && setup_merge "$p-state" "$p"
situation "a set merged again over a backup put back and a larger set" \
  over_backup plain 0 "$(archives "$p")"
check "over a backup and a larger set: no word of an earlier merge" \
  bash -c '! grep -q "merged into this client" <<<"$1"' _ "$out"
rm -rf "$p" "$p"-*

# A start recorded hours ahead of the clock (the clock set back since, or
# wrong then): the time decides nothing. After a restart, the torn index
# with its zeroed tail is the pass's; after a kill, the pass's bytes are.
fnv1a() {  # TEXT: its 64-bit FNV-1a hash, as a history line's check
  local h=-3750763034362895579 b  # 0xcbf29ce484222325 in bash's signed 64 bits
  for b in $(printf %s "$1" | od -An -v -tu1); do
    h=$(((h ^ b) * 1099511628211))
  done
  printf '%016x' "$h"
}
later_start() {  # STATE: the last line's time moved on, its check made again
  local h; h=$(history_of "$1")
  local line; line=$(tail -1 "$h")
  local text=${line% #*}
  local when=${text%% *}
  when=$(date -u -d "@$(($(date -u -d "$when" +%s) + 5 * 3600))" +%Y-%m-%dT%H:%M:%SZ)
  text="$when ${text#* }"
  sed -i '$d' "$h" && printf '%s #%s\n' "$text" "$(fnv1a "$text")" >>"$h"
}
check "the history's check as the tool makes it" \
  [ "$(fnv1a "$(sed -n '1s/ #[0-9a-f]*$//p' "$(history_of "$work/state-once")")")" = \
    "$(sed -n '1s/.* #//p' "$(history_of "$work/state-once")")" ]
future_zeroed() { zeroed "$1" "$2" && later_start "$2"; }
future_cut() { cut_pass "$1" "$2" && later_start "$2"; }
situation "a start recorded hours ahead, a zeroed index, after a restart" \
  future_zeroed restarted 0
check "a start recorded hours ahead: its pass cut back" \
  grep -q "^cut off [0-9]* bytes that a merge begun .* and cut short had appended$" <<<"$out"
situation "a start recorded hours ahead, cut by a kill" future_cut plain 0

# Natively, where this machine lets the test mount: the folder moved to
# another file system (its identity changed). A pass merged whole but not
# recorded is recorded there as above; after a complete merge, the set
# placed again is merged already, found in the history of the folder the
# client was in, which --undo here cannot reach; --check says so too and
# creates no history.
if [ -z "$wine" ] && unshare -m mount -t tmpfs tmpfs "$work" 2>/dev/null; then
  what="merged whole, unrecorded, the folder moved to another file system"
  reach=elsewhere
  situation "$what" whole_unrecorded checked_then_merged 0
  merged_whole_said
  d=$work/moved-merged s=$work/moved-merged-state
  cp -r "$orig" "$d" && setup_merge "$s" "$d" && copy_set "$orig" "$d"
  h=$(history_of "$s") before=$(sums "$d")
  cp "$h" "$h.copy" && hist=$(sums "$s")
  out=$(elsewhere "$d" "$s" --check 2>&1); rc=$?
  check "placed again, moved: --check exits 4 ($rc: $out)" [ $rc -eq 4 ]
  check "placed again, moved: --check warns" grep -q \
    "warning: .*${update_file[Animeinfo]}: this update set was merged into this client already, on " <<<"$out"
  check "placed again, moved: --check writes no history" [ "$(sums "$s")" = "$hist" ]
  out=$(elsewhere "$d" "$s" 2>&1); rc=$?
  check "placed again, moved: refused ($rc: $out)" [ $rc -eq 4 ]
  check "placed again, moved: names the history it is recorded in" grep -q \
    "this update set was merged into this client already, on .*that merge is recorded in the history of the folder this client was in then (.*$(basename "$h"); .*), so --undo here cannot take it out$" <<<"$out"
  check "placed again, moved: nothing changed, nothing deleted" [ "$(sums "$d")" = "$before" ]
  check "placed again, moved: that history unchanged" cmp -s "$h" "$h.copy"
else
  echo "skipped: a merged whole pass and a set merged already, the folder moved to another file system (this machine lets no test mount)"
fi

# The advice of a refusal is the way out that works. A set placed again
# after another set was merged: the refusal names its merge's number;
# followed (--undo 1, the set left in place), that merge alone is taken out,
# the later one laid again, and the set merges without a question: undoing
# the two merges then leaves the client as it was before either.
d=$work/advice s=$work/advice-state
cp -r "$orig" "$d" && setup_merge "$s" "$d"
mkdir "$d-later" && copy_set "$work/earlier-set" "$d-later"
setup_merge "$s" "$d" "$d-later"
copy_set "$orig" "$d"
before=$(archives "$d") tree=$(listing "$d")
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "placed again after another merge: refused ($rc: $out)" [ $rc -eq 4 ]
check "placed again after another merge: names that merge's number" grep -q \
  "merged into this client already, on .*; to take that merge back out, run --undo 1 " <<<"$out"
check "placed again after another merge: not a plain --undo" \
  bash -c '! grep -q "run --undo$" <<<"$1"' _ "$out"
check "placed again after another merge: nothing changed" [ "$(archives "$d")" = "$before" ]
out=$(run_in "$s" --undo 1 "$(as_tool "$d")" 2>&1); rc=$?
check "the advice followed: that merge taken out ($rc: $out)" \
  bash -c '[ $1 -eq 0 ] && grep -q "^took out merge 1," <<<"$2"' _ $rc "$out"
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "the advice followed: merged ($rc: $out)" [ $rc -eq 0 ]
check "the advice followed: no question" \
  bash -c '! grep -q "merged into this client" <<<"$1"' _ "$out"
check "the advice followed: the set gone" set_gone "$d"
check "the advice followed: nothing created in the client folder" \
  [ "$(listing "$d")" = "$tree" ]
run_in "$s" --undo "$(as_tool "$d")" >/dev/null 2>&1
run_in "$s" --undo "$(as_tool "$d")" >/dev/null 2>&1
check "the advice followed: each set merged once" \
  [ "$(archives "$d")" = "$(archives "$orig")" ]
# The set merged again, as the rest of this table expects it.
copy_set "$orig" "$d"
setup_merge "$s" "$d"
check "the set merged once more" [ "$(archives "$d")" = "$once" ]
# Something appended after that merge since: no undo can take it out, and
# the refusal names none.
foreign_bytes 40 >>"$d/$(client_path Graphic)"
copy_set "$orig" "$d"
before=$(archives "$d")
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "placed again after an append: refused ($rc: $out)" [ $rc -eq 4 ]
check "placed again after an append: no undo offered" grep -q \
  "merged into this client already, on .*; that merge can no longer be undone: the client archives were changed after it$" <<<"$out"
check "placed again after an append: nothing changed" [ "$(archives "$d")" = "$before" ]

# A download cut short: an animation index of three whole records and four
# bytes is refused, then merged as asked (its whole records), with a
# warning that says what to do. The whole set, placed next, completes that
# merge: only the missing animations are added, the client byte for byte
# one merge of the whole set. Once something else is merged in between,
# the whole set is refused.
cut_download() {  # DIR STATE
  head -c $((3 * 12 + 4)) "$orig/${update_file[Animeinfo]}" >"$1/${update_file[Animeinfo]}"
  local before; before=$(archives "$1")
  local out; out=$(plain "$1" "$2" 2>&1); local rc=$?
  check "a download cut short: refused ($rc: $out)" [ $rc -eq 5 ]
  check "a download cut short: nothing changed" [ "$(archives "$1")" = "$before" ]
  check "a download cut short: the set stays" [ -e "$1/${update_file[Animeinfo]}" ]
  out=$(run_in "$2" --again "$(as_tool "$1")" 2>&1); rc=$?
  check "a download cut short: merged ($rc: $out)" [ $rc -eq 0 ]
  check "a download cut short: the warning says what to do" grep -qF \
    "${update_file[Animeinfo]} holds 3 whole records and 4 bytes more: a download cut short? Only the whole records are merged; download the set again and run it before anything else is merged: only the animations this merge lacks are then added" <<<"$out"
  copy_set "$orig" "$1"
}
completed() {
  local out; out=$(run_in "$2" --check "$(as_tool "$1")" 2>&1); local rc=$?
  check "the whole set after a cut download: --check tells the completion ($rc: $out)" \
    bash -c '[ $1 -eq 0 ] && grep -q "^the update set completes the merge begun .* of its first 3 animations (its animation index was cut short then): a merge would add only the animations that merge lacked$" <<<"$2"' _ $rc "$out"
  plain "$1" "$2"
}
situation "the whole set after a download cut short" cut_download completed 0
check "the whole set after a cut download: says it completes that merge" grep -q \
  "^the update set completes the merge begun .* of its first 3 animations (its animation index was cut short then): only the animations that merge lacked are added$" <<<"$out"
d=$work/download-between s=$work/download-between-state
cp -r "$orig" "$d" && cut_download "$d" "$s"
mkdir "$d-later" && copy_set "$work/earlier-set" "$d-later"
setup_merge "$s" "$d" "$d-later"
before=$(sums "$d")
out=$(run_in "$s" "$(as_tool "$d")" 2>&1); rc=$?
check "the whole set after a cut download and another merge: refused ($rc: $out)" \
  [ $rc -eq 4 ]
check "the whole set after a cut download and another merge: says why" grep -q \
  "${update_file[Animeinfo]}: the first 3 animations of this update set were merged into this client on " <<<"$out"
check "the whole set after a cut download and another merge: nothing changed" \
  [ "$(sums "$d")" = "$before" ]

# A merge whose set could not be deleted (read-only files on Windows;
# natively the folder unwritable: read-only for a user, immutable for
# root, which deletes in a read-only folder), then the same set given
# again from another folder with --again: the copy is merged (two merges
# of the set) and deleted; the first folder's files, not given, stay.
lock_folder() {  # DIR: true when the set in it cannot be deleted now
  if [ -n "$wine" ]; then chmod a-w "${update_files[@]/#/$1/}"; return; fi
  if [ "$(id -u)" = 0 ]; then chattr +i "$1" 2>/dev/null; else chmod a-w "$1"; fi
  # What refuses a new file there refuses a deletion too.
  if (: >"$1/probe") 2>/dev/null; then rm -f "$1/probe"; return 1; fi
}
unlock_folder() {
  if [ -n "$wine" ]; then chmod u+w "${update_files[@]/#/$1/}"; return; fi
  if [ "$(id -u)" = 0 ]; then chattr -i "$1" 2>/dev/null; fi
  chmod u+w "$1"
}
d=$work/again-client s=$work/again-state
cp -r "$orig" "$d" && rm "${update_files[@]/#/$d/}"
mkdir "$work/again-locked" && copy_set "$orig" "$work/again-locked"
locked=$work/again-locked  # unlocked at exit, whatever ends the script
if lock_folder "$locked"; then
  out=$(run_in "$s" "$(as_tool "$d")" "$(as_tool "$locked")" 2>&1); rc=$?
  check "a set that could not be deleted: merged ($rc: $out)" [ $rc -eq 0 ]
  check "a set that could not be deleted: says so" grep -q \
    "warning: could not delete .*${update_file[Animeinfo]}" <<<"$out"
  check "a set that could not be deleted: its merge recorded, no deletion" \
    grep -q " merged end=.* #" <<<"$(tail -1 "$(history_of "$s")")"
  unlock_folder "$locked"; locked_set=$(sums "$locked")
  mkdir "$d-copy" && copy_set "$orig" "$d-copy"
  out=$(run_in "$s" --check --again "$(as_tool "$d")" "$(as_tool "$d-copy")" 2>&1); rc=$?
  check "--check --again with the merge's set not deleted: would merge ($rc: $out)" \
    bash -c '[ $1 -eq 0 ] && grep -q "^a merge would append:" <<<"$2" && ! grep -q "append nothing" <<<"$2"' _ $rc "$out"
  out=$(run_in "$s" --again "$(as_tool "$d")" "$(as_tool "$d-copy")" 2>&1); rc=$?
  check "--again with the merge's set not deleted: exits 0 ($rc: $out)" [ $rc -eq 0 ]
  cp -r "$work/once" "$work/again-twice" && copy_set "$orig" "$work/again-twice"
  setup_merge "$work/again-twice-state" "$work/again-twice"
  check "--again with the merge's set not deleted: merged twice" \
    [ "$(archives "$d")" = "$(archives "$work/again-twice")" ]
  check "--again with the merge's set not deleted: the copy deleted" set_gone "$d-copy"
  check "--again with the merge's set not deleted: its deletion recorded" \
    grep -q " deleted #" <<<"$(tail -1 "$(history_of "$s")")"
  check "--again with the merge's set not deleted: the first folder's set stays" \
    [ "$(sums "$locked")" = "$locked_set" ]
  check "--again with the merge's set not deleted: nothing in the client folder" \
    [ "$(listing "$d")" = "$(listing "$orig")" ]
else
  echo "skipped: a merge whose set could not be deleted (no way here to keep a folder's files from deletion)"
fi

report
