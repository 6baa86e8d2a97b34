#!/usr/bin/env bash
# The command-line tool as a user runs it, on generated samples:
#   cli_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# EMULATOR: wine for the Windows build, qemu-i386 for the 32-bit Linux one.
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
source "$(dirname "$0")/preamble.sh" "$@"
export LC_ALL=C  # the English texts, whatever the locale
sep=/; case $emu in *wine*) sep='\' ;; esac
archive() { echo "$1/$(client_path "$2")"; }  # DIR WHICH
ainfo=${update_file[Animeinfo]} g_data=${update_file[Graphic]}
gi_name=${client_file[Graphicinfo]}  # the client's graphic index
size() { stat -c %s "$1"; }
none_in() {  # DIR NAME...: none of the files is there
  local dir=$1 f; shift
  for f; do [ ! -e "$dir/$f" ] || return 1; done
}

# Command line.
out=$(run --help); rc=$?
check "help exits 0" [ $rc -eq 0 ]
check "help shows usage" grep -q "usage: graphic-updater" <<<"$out"
# The help speaks of this system's folders and ways; on Windows "/?" asks
# for it, as of every Windows program.
if [ "$sep" = '\' ]; then
  out=$(run '/?'); rc=$?
  check "/? exits 0" [ $rc -eq 0 ]
  check "/? shows usage" grep -q "usage: graphic-updater" <<<"$out"
  check "the help names Windows' folder" grep -q "LOCALAPPDATA" <<<"$out"
  check "the help names no POSIX folder" \
    bash -c '! grep -qE "XDG_STATE_HOME|\.local/state|LC_ALL" <<<"$1"' _ "$out"
else
  check "the help names the POSIX folders" grep -q "XDG_STATE_HOME" <<<"$out"
  check "the help names no Windows folder" \
    bash -c '! grep -qE "LOCALAPPDATA|Windows" <<<"$1"' _ "$out"
fi
out=$(run --version); rc=$?
check "version exits 0" [ $rc -eq 0 ]
# GU_VERSION: the version the build's project() sets, given by CMake.
check "version names the project's version" \
  [ "$(tr -d '\r' <<<"$out")" = "graphic-updater ${GU_VERSION:-unset}" ]
# --sha256 agrees with the system's sha256sum, in its format.
printf 'abc' >"$work/abc"; head -c 100000 /dev/urandom >"$work/random"
out=$(cd "$work" && run --sha256 abc random); rc=$?
check "--sha256 exits 0" [ $rc -eq 0 ]
check "--sha256 agrees with sha256sum" \
  [ "$(tr -d '\r' <<<"$out")" = "$(cd "$work" && sha256sum abc random)" ]
run --sha256 "$work/none" >/dev/null 2>&1
check "--sha256 of a missing file exits 1" [ $? -eq 1 ]
err=$(run --bogus 2>&1 >/dev/null); rc=$?
check "unknown option exits 2" [ $rc -eq 2 ]
check "unknown option shows usage" grep -q "usage:" <<<"$err"

# No update set: exit 3, nothing created.
mkdir "$work/empty"
err=$(cd "$work/empty" && run 2>&1); rc=$?
check "no update set exits 3" [ $rc -eq 3 ]
check "no update set names $ainfo" grep -qF ".${sep}$ainfo" <<<"$err"
check "no update set creates nothing" [ -z "$(ls -A "$work/empty")" ]

# Check, then merge: the archives grow by what the check reported.
d=$work/set
$emu "$sample" --seed 7 --frames 300 "$d" >/dev/null
before=$(sums "$d")
out=$(run --check "$d" 2>"$work/err"); rc=$?
check "check exits 0" [ $rc -eq 0 ]
check "check writes nothing" [ "$(sums "$d")" = "$before" ]
check "check reports frames" grep -q "300 frames" <<<"$out"
declare -A want
for k in "${archives[@]}"; do
  grows=$(grep -F "${client_file[$k]}" <<<"$out" | awk '{print $2}')
  want[$k]=$(( $(size "$(archive "$d" $k)") + grows ))
done
out=$(run "$d" 2>"$work/err"); rc=$?
check "merge exits 0" [ $rc -eq 0 ]
check "merge prints a summary" grep -q "^merged .* 300 frames" <<<"$out"
check "no progress bar off a terminal" [ ! -s "$work/err" ]
check "update set deleted" none_in "$d" "${update_files[@]}"
for k in "${!want[@]}"; do
  check "${client_file[$k]} grew as checked" \
    [ "$(size "$(archive "$d" $k)")" = "${want[$k]}" ]
done
err=$(run "$d" 2>&1); rc=$?
check "second start finds no update set" [ $rc -eq 3 ]

# Failures: exit 1, the error names the file, nothing changes.
fail_case() {  # NAME BREAK EXPECTED-MESSAGE
  local name=$1 break=$2 message=$3 dir=$work/$1
  $emu "$sample" --seed 11 --frames 200 "$dir" >/dev/null
  (cd "$dir" && eval "$break")
  local before; before=$(sums "$dir")
  err=$(cd "$dir" && run 2>&1 >/dev/null); rc=$?
  check "$name exits 1" [ $rc -eq 1 ]
  check "$name says: $message" grep -qF "$message" <<<"$err"
  check "$name changes nothing" [ "$(sums "$dir")" = "$before" ]
  err=$(cd "$dir" && run --check 2>&1 >/dev/null); rc=$?
  check "$name check exits 1" [ $rc -eq 1 ]
  check "$name check says the same" grep -qF "$message" <<<"$err"
}
fail_case missing-g "rm $g_data" "Cannot open file .${sep}$g_data"
fail_case missing-client "rm -r ${client_folder%%/*}" \
  "Cannot open file .${sep}$(client_path Animeinfo "$sep")"
fail_case short-g "truncate -s -1 $g_data" "Stream read error"
# A partial record after a damaged one is damage, not a cut write.
damage_torn_graphic_index() {  # in the client folder
  local gi; gi=$(client_path Graphicinfo)
  printf '\377' | dd of=$gi bs=1 seek=$(($(size $gi) - 40)) conv=notrunc \
    status=none  # the last record's number is no longer its position
  printf x >> $gi
}
fail_case damaged-torn-client-index damage_torn_graphic_index "$gi_name"

# What a write cut short leaves, a partial record after sound ones: --verify
# calls it repairable, --check announces the cut, the merge makes it and
# says so, and the result is what the merge appends to the whole records.
t=$work/torn
$emu "$sample" --seed 13 --frames 150 "$t" >/dev/null
gi=$(archive "$t" Graphicinfo) ai=$(archive "$t" Animeinfo)
whole_gi=$(size "$gi") whole_ai=$(size "$ai")
printf 'partial-record-bytes' >> "$gi"  # 20 bytes
printf 'abcde' >> "$ai"
before=$(sums "$t")
out=$(run --verify "$t"); rc=$?
check "verify of a torn tail exits 0" [ $rc -eq 0 ]
check "verify calls the tail repairable" grep -q "partial records at the end" <<<"$out"
check "verify names the torn index" grep -qF "$gi_name" <<<"$out"
out=$(run --check "$t"); rc=$?
check "check of a torn tail exits 0" [ $rc -eq 0 ]
check "check announces the cut" \
  grep -qF "a merge would first cut 20 bytes" <<<"$out"
check "check writes nothing" [ "$(sums "$t")" = "$before" ]
grows=$(grep -F "$gi_name" <<<"$out" | grep -v "would first" |
        awk '{print $2}')
out=$(run "$t"); rc=$?
check "merge after a torn tail exits 0" [ $rc -eq 0 ]
check "merge says what it cut" grep -qF "cut 5 bytes" <<<"$out"
check "merge appends to the whole records" \
  [ "$(size "$gi")" = $((whole_gi + grows)) ]
out=$(run --verify "$t"); rc=$?
check "verify after the repair exits 0" [ $rc -eq 0 ]
check "no partial record after the repair" \
  bash -c '! grep -q "partial record" <<<"$1"' _ "$out"

# A graphic without bytes whose address lies past the end of the graphic
# data: nothing is read, so it merges (12 + 30 + 40 bytes).
z=$work/zero
$emu "$sample" --seed 17 --frames 10 "$z" >/dev/null
printf '\0\0\0\0\0\0\0\0\1\0\0\0' > "$z/$ainfo"
printf '\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' \
  > "$z/${update_file[Anime]}"
{ printf '\0\0\0\0\350\3\0\0\0\0\0\0'; head -c 28 /dev/zero; } \
  > "$z/${update_file[Graphicinfo]}"
head -c 10 /dev/zero > "$z/$g_data"
declare -A start
for k in "${archives[@]}"; do start[$k]=$(size "$(archive "$z" $k)"); done
out=$(run "$z" 2>&1); rc=$?
check "zero-length graphic past $g_data merges" [ $rc -eq 0 ]
check "zero-length graphic: the update set is deleted" [ ! -e "$z/$ainfo" ]
check "zero-length graphic: 12 + 30 + 40 bytes appended" [ \
  "$(size "$(archive "$z" Animeinfo)")" = $((start[Animeinfo] + 12)) -a \
  "$(size "$(archive "$z" Anime)")" = $((start[Anime] + 30)) -a \
  "$(size "$(archive "$z" Graphicinfo)")" = $((start[Graphicinfo] + 40)) -a \
  "$(size "$(archive "$z" Graphic)")" = "${start[Graphic]}" ]

# Verify: sound archives exit 0, before and after a merge; a torn index or
# a record past its data exits 1 naming the file; nothing is written.
v=$work/verify
$emu "$sample" --seed 5 --frames 120 "$v" >/dev/null
out=$(run --verify "$v"); rc=$?
check "verify of a sound client exits 0" [ $rc -eq 0 ]
check "verify says sound" grep -q "sound" <<<"$out"
run "$v" >/dev/null 2>&1
run --verify "$v" >/dev/null; check "verify after a merge exits 0" [ $? -eq 0 ]
printf 'xx' >> "$(archive "$v" Animeinfo)"
truncate -s -1 "$(archive "$v" Graphic)"
before=$(sums "$v")
out=$(run --verify "$v"); rc=$?
check "verify of a record past its data exits 1" [ $rc -eq 1 ]
check "verify writes nothing" [ "$(sums "$v")" = "$before" ]
check "verify names the graphic index" grep -qF "$gi_name" <<<"$out"
err=$(run --verify "$work/empty" 2>&1); rc=$?
check "verify without archives exits 1" [ $rc -eq 1 ]
check "verify without archives names one" grep -qF "Cannot open file" <<<"$err"

# Ctrl+C during a pass (SIGINT; under Wine, the console's Ctrl+C event):
# the pass stops, rolls back and exits 130, and the update set stays.
i=$work/interrupt
$emu "$sample" --seed 19 --frames 300000 --client-graphics 100 \
  --min-bytes 16 --max-bytes 64 "$i" >/dev/null
before=$(sums "$i")
g=$(archive "$i" Graphic)
start=$(size "$g")
$emu "$tool" "$i" >/dev/null 2>"$work/interrupt.err" &
pid=$!
# Once graphic bytes reach the client, the pass is under way.
for ((n = 0; n < 3000; n++)); do
  [ "$(size "$g")" -gt "$start" ] && break
  sleep 0.01
done
kill -INT $pid
wait $pid
rc=$?
if [ $rc -eq 0 ]; then
  # Only a machine much slower between two calls than the whole rest of
  # the pass gets here: the interrupt came once the merge stood.
  echo "note: the pass ended before the interrupt came" >&2
  check "interrupt after the merge: update set deleted" [ ! -e "$i/$ainfo" ]
else
  check "interrupt exits 130" [ $rc -eq 130 ]
  check "interrupt says so" grep -q "interrupted" "$work/interrupt.err"
  check "interrupt rolls back" [ "$(sums "$i")" = "$before" ]
fi

# A progress bar on a terminal (the POSIX builds; a pty under Wine is no
# console).
if [ "$sep" = / ] && command -v script >/dev/null; then
  $emu "$sample" --seed 3 --frames 50 "$work/tty" >/dev/null
  script -qec "$emu $tool $work/tty" /dev/null >"$work/tty.out" 2>&1
  check "progress bar on a terminal" grep -q "100%" "$work/tty.out"
fi

report
