#!/usr/bin/env bash
# The command-line tool killed with SIGKILL at random moments of a large
# pass on the real file system. After every kill the client archives still
# begin with their old bytes, hold all of the set's animations or none, and
# pass --verify; every tenth time the merge is run again and must append
# exactly what --check announced.
#   kill_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [KILLS]
set -u
tool=$(realpath "$1") sample=$(realpath "$2") kills=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 midway=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
names=(Animeinfo_puk3_2.bin Anime_puk3_2.bin Graphicinfo_puk3_1.bin
       Graphic_puk3_1.bin)
d=$work/client pristine=$work/pristine
"$sample" --seed 9 --frames 6000 --client-graphics 3000 "$pristine" >/dev/null
cp -r "$pristine" "$d"

# How long a whole pass takes here, to spread the kills over it.
start=$(date +%s%N)
"$tool" "$d" >/dev/null || fail "a whole pass"
micros=$(( ($(date +%s%N) - start) / 1000 ))
index=BIN/puk3/Animeinfo_puk3_2.bin
index_before=$(stat -c %s "$pristine/$index") index_after=$(stat -c %s "$d/$index")
restore() {  # the client as it was, the update set back in place
  for f in "${names[@]}"; do
    truncate -s "$(stat -c %s "$pristine/BIN/puk3/$f")" "$d/BIN/puk3/$f"
  done
  for f in Ainfo.bin A.bin Ginfo.bin G.bin; do
    [ -e "$d/$f" ] || cp "$pristine/$f" "$d/$f"
  done
}

RANDOM=42
for ((k = 1; k <= kills; k++)); do
  restore
  delay=$(( (RANDOM * 32768 + RANDOM) % (micros + micros / 5 + 1) ))
  "$tool" "$d" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%06d' "$delay")"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  for f in "${names[@]}"; do
    cmp -s -n "$(stat -c %s "$pristine/BIN/puk3/$f")" \
      "$pristine/BIN/puk3/$f" "$d/BIN/puk3/$f" ||
      fail "kill $k at ${delay}us changed old bytes of $f"
  done
  # The animation index reaches the disk in one write at the end: a killed
  # pass has merged every animation or none.
  case $(stat -c %s "$d/$index") in
    "$index_before" | "$index_after") ;;
    *) fail "kill $k at ${delay}us left part of the animation index" ;;
  esac
  grown=0
  for f in "${names[@]}"; do
    [ "$(stat -c %s "$d/BIN/puk3/$f")" -gt \
      "$(stat -c %s "$pristine/BIN/puk3/$f")" ] && grown=1
  done
  [ -e "$d/Ainfo.bin" ] && ((grown)) && midway=$((midway + 1))
  out=$("$tool" --verify "$d") || fail "kill $k at ${delay}us: $out"
  if ((k % 10 == 0)) && [ -e "$d/Ainfo.bin" ]; then
    check=$("$tool" --check "$d") || fail "check after kill $k"
    "$tool" "$d" >/dev/null || fail "merge after kill $k"
    for f in "${names[@]}"; do
      want=$(grep -F "$f" <<<"$check" | awk '{print $6}' | tr -d ')')
      [ "$(stat -c %s "$d/BIN/puk3/$f")" = "$want" ] ||
        fail "re-run after kill $k: $f is not $want bytes"
    done
    "$tool" --verify "$d" >/dev/null || fail "verify after re-run $k"
  fi
done
echo "$kills kills over a ${micros}us run, $midway with a pass cut midway:" \
  "$failed failures"
[ $failed -eq 0 ]
