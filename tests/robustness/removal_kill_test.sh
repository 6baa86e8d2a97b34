#!/usr/bin/env bash
# The command-line tool killed (SIGKILL) at random moments of taking out the
# first of three merges (--undo 1) on the real file system. Each kill is a
# trial of its own, from the same three merges. After every kill, the next
# run (a plain start, no update set) leaves the client archives either as
# the removal done, byte for byte, or as the three merges stood; in the
# latter case --undo 1 then takes the merge out. Either way the rest undoes
# back to the pristine client. What is asserted does not depend on when a
# kill lands: a loaded machine only moves the kills.
#   removal_kill_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [KILLS]
set -u
tool=$(realpath "$1") sample=$(realpath "$2") kills=${3:-40}
export LC_ALL=C
work=$(mktemp -d)
work_owner=$BASHPID
trap '[ "$BASHPID" != "$work_owner" ] || rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/archives.sh"
failed=0 done_count=0 not_begun=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
archives() { (cd "$1/$client_folder" && md5sum "${client_files[@]}"); }
copy_set() {
  mkdir -p "$2"
  local f
  for f in "${update_files[@]}"; do cp "$1/$f" "$2/"; done
}

# Three merges whose later two are large enough that laying them again
# takes a while. The history is named after the client folder's identity:
# each trial restores the archives' bytes in the same folder, and the
# history beside them.
c=$work/c
"$sample" --seed 5 --frames 2000 --client-graphics 500 "$c" >/dev/null
pristine=$(archives "$c")
export GRAPHIC_UPDATER_HISTORY=$work/state
"$tool" "$c" >/dev/null
for k in 2 3; do
  "$sample" --seed $((5 + k)) --frames 20000 --client-graphics 10 \
    --max-bytes 1024 "$work/gen$k" >/dev/null
  copy_set "$work/gen$k" "$work/set$k"
  "$tool" "$c" "$work/set$k" >/dev/null
done
standing=$(archives "$c")
mkdir "$work/saved"
for f in "${client_files[@]}"; do cp "$c/$client_folder/$f" "$work/saved/"; done
cp -r "$work/state" "$work/saved-state"
trial() {  # the three merges as they stood, their history beside them
  local f
  for f in "${client_files[@]}"; do
    cat "$work/saved/$f" >"$c/$client_folder/$f"
  done
  rm -rf "$work/state"
  cp -r "$work/saved-state" "$work/state"
}
trial
start=$(date +%s%N)
"$tool" --undo 1 "$c" >/dev/null
took=$((($(date +%s%N) - start) / 1000))  # microseconds
done_sums=$(archives "$c")
[ "$done_sums" != "$standing" ] || fail "the removal changed nothing"

for ((n = 0; n < kills; n++)); do
  trial
  "$tool" --undo 1 "$c" >/dev/null 2>&1 &
  pid=$!
  # Anywhere in the run, and a little past it.
  sleep "$(printf '0.%06d' $((RANDOM * RANDOM % (took + took / 4 + 1))))"
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
  "$tool" "$c" >/dev/null 2>&1  # the next run: no update set
  now=$(archives "$c")
  if [ "$now" = "$done_sums" ]; then
    done_count=$((done_count + 1))
  elif [ "$now" = "$standing" ]; then
    not_begun=$((not_begun + 1))
    "$tool" --undo 1 "$c" >/dev/null 2>&1 || fail "kill $n: --undo 1 then"
    [ "$(archives "$c")" = "$done_sums" ] || fail "kill $n: not done then"
  else
    fail "kill $n: neither done nor as it stood"
    continue
  fi
  for u in 1 2; do "$tool" --undo "$c" >/dev/null 2>&1 || fail "kill $n: undo $u"; done
  [ "$(archives "$c")" = "$pristine" ] || fail "kill $n: not pristine after the undos"
  "$tool" --history "$c" 2>&1 | grep -q "cut short" &&
    fail "kill $n: the history still tells of something cut short"
done
echo "kills: $kills (a removal took ${took} us); ended done $done_count, not begun $not_begun; $failed failed"
[ $failed -eq 0 ]
