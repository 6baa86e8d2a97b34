#!/usr/bin/env bash
# The command-line tool cut short at random moments of a pass on the real
# file system, alternately by SIGKILL (a write may stop between pages,
# leaving a partial record at the end of an index) and by SIGINT (the tool
# stops at its next safe point and rolls back, or, once the merge stands,
# finishes). The set is large enough that each index write spans many
# pages. Each cut is a trial of its own: the client, the update set and
# the merge history as before the first pass. After every cut:
#   - every client archive still begins with its old bytes;
#   - a SIGINT left the client as it was with the update set in place
#     (status 130), or a complete merge (status 0);
#   - --verify finds the client sound, or sound but for a partial record at
#     the end of an index;
#   - when the update set is still there, --check announces a merge that
#     ends where one clean merge ends, and the merge run again succeeds and
#     deletes the update set;
#   - and then, or at once when the cut came after the update set was
#     deleted, the client archives are byte for byte those of one clean
#     merge of the set onto the original client: what the cut pass appended
#     is cut off by the run again, and a merge already on disk is not made a
#     second time.
#   kill_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [CUTS]
set -u
tool=$(realpath "$1") sample=$(realpath "$2") cuts=${3:-200}
export LC_ALL=C  # the English texts, whatever the locale
work=$(mktemp -d)
# Removed by this shell only: a cut's SIGINT that reaches the job forked to
# start the tool before it becomes the tool runs this trap in that job too,
# which took the folder from under every later cut.
work_owner=$BASHPID
trap '[ "$BASHPID" != "$work_owner" ] || rm -rf "$work"' EXIT
# The merge history in this run's own folder, never the user's.
export GRAPHIC_UPDATER_HISTORY=$work/state
failed=0 midway=0 torn=0 rolledback=0 stood=0 cutback=0 mergedbefore=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
source "$(dirname "$0")/../support/archives.sh"
names=("${client_files[@]}")
record=(12 1 40 1)  # record size of each archive (1: a data file)
update=("${update_files[@]}")
d=$work/client pristine=$work/pristine
# 30,000 frames in animations of one or two short actions: the animation
# index write is about 30 pages, the graphic index write about 300.
"$sample" --seed 9 --frames 30000 --client-graphics 3000 --max-actions 2 \
  --max-frames 3 --min-bytes 16 --max-bytes 256 "$pristine" >/dev/null
cp -r "$pristine" "$d"
size() { stat -c %s "$1"; }
client() { echo "$1/${client_paths[$2]}"; }
sums() { for i in 0 1 2 3; do md5sum <"$(client "$d" $i)"; done; }

declare -a before merged
for i in 0 1 2 3; do before[i]=$(size "$(client "$pristine" $i)"); done
restore() {  # the client as it was, the update set back, no history
  for i in 0 1 2 3; do truncate -s "${before[i]}" "$(client "$d" $i)"; done
  for f in "${update[@]}"; do
    [ -e "$d/$f" ] || cp "$pristine/$f" "$d/$f"
  done
  rm -rf "$GRAPHIC_UPDATER_HISTORY"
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
once=$(sums)  # one clean merge
set_present() { [ -e "$d/${update[0]}" ]; }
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
    [ "$(sums)" = "$once" ] || fail "$what: status 0 but not one merge"
    [ $signal = INT ] && stood=$((stood + 1))
  elif [ $signal = INT ]; then
    [ $status -eq 130 ] || fail "$what: status $status after SIGINT"
    sizes_are before || fail "$what: SIGINT did not roll back"
    update_set_intact || fail "$what: SIGINT touched the update set"
    rolledback=$((rolledback + 1))
  fi

  out=$("$tool" --verify "$d") || fail "$what: --verify: $out"
  grep -q "partial record" <<<"$out" && torn=$((torn + 1))
  if set_present; then
    grown=0
    for i in 0 1 2 3; do
      [ "$(size "$(client "$d" $i)")" -gt "${before[i]}" ] && grown=1
    done
    midway=$((midway + grown))

    # --check says where the merge would end: where one merge ends.
    check=$("$tool" --check "$d") || fail "$what: --check after the cut"
    if ! grep -q "merged already\|merged whole" <<<"$check"; then
      for i in 0 1 2 3; do
        end=$(grep -F "${names[i]}" <<<"$check" | awk '{print $6}' | tr -d ')')
        [ "$end" = "${merged[i]}" ] ||
          fail "$what: --check announces ${names[i]} ending at $end, not ${merged[i]}"
      done
    fi
    # Run again: the merge completes over whatever the cut left.
    out=$("$tool" "$d") || fail "$what: the merge run again: $out"
    grep -q "^cut off" <<<"$out" && cutback=$((cutback + 1))
    grep -q "merged already\|merged whole" <<<"$out" &&
      mergedbefore=$((mergedbefore + 1))
    set_present && fail "$what: the update set stays after the run again"
  fi
  [ "$(sums)" = "$once" ] || fail "$what: the client is not that of one merge"
  out=$("$tool" --verify "$d") || fail "$what: --verify after the run again: $out"
  grep -q "partial record" <<<"$out" &&
    fail "$what: a partial record after the run again"
done
echo "$cuts cuts over a ${micros}us pass: $midway cut midway, $torn left" \
  "a partial index record, $rolledback interrupts rolled back, $stood" \
  "interrupts after the merge stood; the run again cut off a cut pass" \
  "$cutback times and found the merge on disk $mergedbefore times:" \
  "$failed failures"
[ $failed -eq 0 ]
