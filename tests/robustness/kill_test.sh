#!/usr/bin/env bash
# The command-line tool cut short at random moments of a pass on the real
# file system, alternately by SIGKILL (a write may stop between pages,
# leaving a partial record at the end of an index) and by SIGINT (the tool
# stops at its next safe point and rolls back, or, once the merge stands,
# finishes). The set is large enough that each index write spans many
# pages. After every cut:
#   - every client archive still begins with its old bytes;
#   - a SIGINT left the client as it was with the update set in place
#     (status 130), or a complete merge (status 0);
#   - --verify finds the client sound, or sound but for a partial record at
#     the end of an index, which the next merge cuts off;
#   - when the update set is still there, the merge run again succeeds,
#     appends exactly what --check announced, keeps every whole record the
#     cut left, deletes the update set and leaves a client that --verify
#     finds sound with no partial record.
#   kill_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [CUTS]
set -u
tool=$(realpath "$1") sample=$(realpath "$2") cuts=${3:-200}
export LC_ALL=C  # the English texts, whatever the locale
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 midway=0 torn=0 rolledback=0 stood=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
names=(Animeinfo_puk3_2.bin Anime_puk3_2.bin Graphicinfo_puk3_1.bin
       Graphic_puk3_1.bin)
record=(12 1 40 1)  # record size of each archive (1: a data file)
update=(Ainfo.bin A.bin Ginfo.bin G.bin)
d=$work/client pristine=$work/pristine
# 30,000 frames in animations of one or two short actions: the animation
# index write is about 30 pages, the graphic index write about 300.
"$sample" --seed 9 --frames 30000 --client-graphics 3000 --max-actions 2 \
  --max-frames 3 --min-bytes 16 --max-bytes 256 "$pristine" >/dev/null
cp -r "$pristine" "$d"
size() { stat -c %s "$1"; }
client() { echo "$1/BIN/puk3/${names[$2]}"; }
prefix_sum() { head -c "$2" "$1" | md5sum; }  # FILE BYTES

declare -a before merged
for i in 0 1 2 3; do before[i]=$(size "$(client "$pristine" $i)"); done
restore() {  # the client as it was, the update set back in place
  for i in 0 1 2 3; do truncate -s "${before[i]}" "$(client "$d" $i)"; done
  for f in "${update[@]}"; do
    [ -e "$d/$f" ] || cp "$pristine/$f" "$d/$f"
  done
}

# How long a whole pass takes here, to spread the cuts over it: the
# shortest of three, so that one slow start does not send most cuts past
# the end of the pass.
micros=
for run in 1 2 3; do
  restore
  start=$(date +%s%N)
  "$tool" "$d" >/dev/null || fail "a whole pass"
  took=$(( ($(date +%s%N) - start) / 1000 ))
  [ -z "$micros" ] || [ $took -lt $micros ] && micros=$took
done
for i in 0 1 2 3; do merged[i]=$(size "$(client "$d" $i)"); done
set_present() { [ -e "$d/Ainfo.bin" ]; }
sizes_are() {  # sizes_are NAME-OF-ARRAY: every archive at those sizes
  local -n want=$1
  for i in 0 1 2 3; do
    [ "$(size "$(client "$d" $i)")" = "${want[i]}" ] || return 1
  done
}
update_set_intact() {
  for f in "${update[@]}"; do cmp -s "$pristine/$f" "$d/$f" || return 1; done
}

RANDOM=42
for ((k = 1; k <= cuts; k++)); do
  restore
  signal=KILL
  ((k % 2 == 0)) && signal=INT
  delay=$(( (RANDOM * 32768 + RANDOM) % (micros + micros / 5 + 1) ))
  what="cut $k (SIG$signal at ${delay}us)"
  "$tool" "$d" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%06d' "$delay")"
  kill -$signal "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?

  for i in 0 1 2 3; do
    cmp -s -n "${before[i]}" "$(client "$pristine" $i)" "$(client "$d" $i)" ||
      fail "$what changed old bytes of ${names[i]}"
  done
  if [ $status -eq 0 ]; then
    # Finished before the signal, or interrupted once the merge stood.
    set_present && fail "$what: status 0 but the update set stays"
    sizes_are merged || fail "$what: status 0 but not merged"
    [ $signal = INT ] && stood=$((stood + 1))
  elif [ $signal = INT ]; then
    [ $status -eq 130 ] || fail "$what: status $status after SIGINT"
    sizes_are before || fail "$what: SIGINT did not roll back"
    update_set_intact || fail "$what: SIGINT touched the update set"
    rolledback=$((rolledback + 1))
  fi

  out=$("$tool" --verify "$d") || fail "$what: --verify: $out"
  grep -q "partial record" <<<"$out" && torn=$((torn + 1))
  set_present || continue
  grown=0
  for i in 0 1 2 3; do
    [ "$(size "$(client "$d" $i)")" -gt "${before[i]}" ] && grown=1
  done
  midway=$((midway + grown))

  # Run again: the merge completes over whatever the cut left.
  declare -a kept sums predicted
  for i in 0 1 2 3; do
    n=$(size "$(client "$d" $i)")
    kept[i]=$(( n - n % record[i] ))
    sums[i]=$(prefix_sum "$(client "$d" $i)" "${kept[i]}")
  done
  check=$("$tool" --check "$d") || fail "$what: --check after the cut"
  for i in 0 1 2 3; do
    predicted[i]=$(grep -F "${names[i]}" <<<"$check" | grep -v "would first cut" |
                   awk '{print $6}' | tr -d ')')
  done
  out=$("$tool" "$d") || fail "$what: the merge run again: $out"
  set_present && fail "$what: the update set stays after the run again"
  sizes_are predicted || fail "$what: the run again did not append what --check said"
  for i in 0 1 2 3; do
    [ "$(prefix_sum "$(client "$d" $i)" "${kept[i]}")" = "${sums[i]}" ] ||
      fail "$what: the run again changed whole records of ${names[i]}"
  done
  out=$("$tool" --verify "$d") || fail "$what: --verify after the run again: $out"
  grep -q "partial record" <<<"$out" &&
    fail "$what: a partial record after the run again"
done
echo "$cuts cuts over a ${micros}us pass: $midway cut midway, $torn left" \
  "a partial index record, $rolledback interrupts rolled back, $stood" \
  "interrupts after the merge stood: $failed failures"
[ $failed -eq 0 ]
