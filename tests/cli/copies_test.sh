#!/usr/bin/env bash
# Three copies of the tool started together on one update set, round after
# round: exactly one merges (exit 0), the others are refused (1) or find no
# update set (3), and the folder ends as after one merge.
#   copies_test.sh GRAPHIC_UPDATER MAKE_SAMPLE ROUNDS [EMULATOR]
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
rounds=$3
source "$(dirname "$0")/preamble.sh" "$1" "$2" "${4:-}"

pristine=$work/pristine
$emu "$sample" --seed 17 --frames 40 "$pristine" >/dev/null
cp -r "$pristine" "$work/once"
run "$work/once" >/dev/null 2>&1
check "one copy alone merges" [ ! -e "$work/once/${update_file[Animeinfo]}" ]
once=$(sums "$work/once")

d=$work/set
declare -A seen=([0]=0 [1]=0 [3]=0)
for ((round = 1; round <= rounds; round++)); do
  rm -rf "$d"
  cp -r "$pristine" "$d"
  pids=()
  for k in 1 2 3; do
    run "$d" >"$work/out.$k" 2>&1 &
    pids+=($!)
  done
  statuses=() merged=0
  for pid in "${pids[@]}"; do
    wait "$pid"
    status=$?
    statuses+=("$status")
    seen[$status]=$((${seen[$status]:-0} + 1))
    [ "$status" -eq 0 ] && merged=$((merged + 1))
  done
  check "round $round: exactly one copy merged (${statuses[*]})" \
    [ $merged -eq 1 ]
  for status in "${statuses[@]}"; do
    case $status in 0 | 1 | 3) ;; *)
      check "round $round: status $status is 0, 1 or 3" false ;;
    esac
  done
  check "round $round: the folder is as after one merge" \
    [ "$(sums "$d")" = "$once" ]
done

# How the copies met: 1s show copies refused while another held the set.
echo "exits: ${seen[0]} merged, ${seen[1]} refused, ${seen[3]} found no set"
report
