#!/usr/bin/env bash
# The command-line tool as a user runs it, on generated samples:
#   cli_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
tool=$(realpath "$1") sample=$(realpath "$2") emu=${3:-}
run() { $emu "$tool" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAIL: $name" >&2; fi
}
sums() { (cd "$1" && find . -type f | sort | xargs sha256sum); }
sep=/; [ -n "$emu" ] && sep='\'
archive() { echo "$1/BIN/puk3/$2"; }
size() { stat -c %s "$1"; }

# Command line.
out=$(run --help); rc=$?
check "help exits 0" [ $rc -eq 0 ]
check "help shows usage" grep -q "usage: graphic-updater" <<<"$out"
run --version >/dev/null; check "version exits 0" [ $? -eq 0 ]
err=$(run --bogus 2>&1 >/dev/null); rc=$?
check "unknown option exits 2" [ $rc -eq 2 ]
check "unknown option shows usage" grep -q "usage:" <<<"$err"

# No update set: exit 3, nothing created.
mkdir "$work/empty"
err=$(cd "$work/empty" && run 2>&1); rc=$?
check "no update set exits 3" [ $rc -eq 3 ]
check "no update set names Ainfo.bin" grep -qF ".${sep}Ainfo.bin" <<<"$err"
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
for f in Animeinfo_puk3_2.bin Anime_puk3_2.bin Graphicinfo_puk3_1.bin \
         Graphic_puk3_1.bin; do
  grows=$(grep -F "$f" <<<"$out" | awk '{print $2}')
  want[$f]=$(( $(size "$(archive "$d" $f)") + grows ))
done
out=$(run "$d" 2>"$work/err"); rc=$?
check "merge exits 0" [ $rc -eq 0 ]
check "merge prints a summary" grep -q "^merged .* 300 frames" <<<"$out"
check "no progress bar off a terminal" [ ! -s "$work/err" ]
check "update set deleted" [ ! -e "$d/Ainfo.bin" -a ! -e "$d/A.bin" -a \
  ! -e "$d/Ginfo.bin" -a ! -e "$d/G.bin" ]
for f in "${!want[@]}"; do
  check "$f grew as checked" [ "$(size "$(archive "$d" $f)")" = "${want[$f]}" ]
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
fail_case missing-g "rm G.bin" "Cannot open file .${sep}G.bin"
fail_case missing-client "rm -r BIN" \
  "Cannot open file .${sep}BIN${sep}puk3${sep}Animeinfo_puk3_2.bin"
fail_case short-g "truncate -s -1 G.bin" "Stream read error"
fail_case torn-client-index "printf x >> BIN/puk3/Graphicinfo_puk3_1.bin" \
  "Graphicinfo_puk3_1.bin"

# Verify: sound archives exit 0, before and after a merge; a torn index or
# a record past its data exits 1 naming the file; nothing is written.
v=$work/verify
$emu "$sample" --seed 5 --frames 120 "$v" >/dev/null
out=$(run --verify "$v"); rc=$?
check "verify of a sound client exits 0" [ $rc -eq 0 ]
check "verify says sound" grep -q "sound" <<<"$out"
run "$v" >/dev/null 2>&1
run --verify "$v" >/dev/null; check "verify after a merge exits 0" [ $? -eq 0 ]
printf 'xx' >> "$(archive "$v" Animeinfo_puk3_2.bin)"
before=$(sums "$v")
out=$(run --verify "$v"); rc=$?
check "verify of a torn index exits 1" [ $rc -eq 1 ]
check "verify names the torn index" grep -qF "Animeinfo_puk3_2.bin" <<<"$out"
check "verify writes nothing" [ "$(sums "$v")" = "$before" ]
truncate -s -2 "$(archive "$v" Animeinfo_puk3_2.bin)"
truncate -s -1 "$(archive "$v" Graphic_puk3_1.bin)"
out=$(run --verify "$v"); rc=$?
check "verify of a record past its data exits 1" [ $rc -eq 1 ]
check "verify names the graphic index" \
  grep -qF "Graphicinfo_puk3_1.bin" <<<"$out"
err=$(run --verify "$work/empty" 2>&1); rc=$?
check "verify without archives exits 1" [ $rc -eq 1 ]
check "verify without archives names one" grep -qF "Cannot open file" <<<"$err"

# A progress bar on a terminal (the POSIX build; a pty under Wine is no
# console).
if [ -z "$emu" ] && command -v script >/dev/null; then
  $emu "$sample" --seed 3 --frames 50 "$work/tty" >/dev/null
  script -qec "$tool $work/tty" /dev/null >"$work/tty.out" 2>&1
  check "progress bar on a terminal" grep -q "100%" "$work/tty.out"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
