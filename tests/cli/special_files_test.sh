#!/usr/bin/env bash
# A FIFO or a device in place of one of the eight files: its open would
# wait for a writer, or its reads never end. Every mode of the tool refuses
# it at once with the open error naming it and changes nothing.
#   special_files_test.sh GRAPHIC_UPDATER MAKE_SAMPLE
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
source "$(dirname "$0")/preamble.sh" "$1" "$2"

pristine=$work/pristine
"$sample" --seed 13 --frames 60 "$pristine" >/dev/null

# special_case FILE KIND MODE STATUS: the tool run in MODE (merge, check,
# verify) on a folder with a KIND (fifo, device) as FILE exits STATUS.
special_case() {
  local file=$1 kind=$2 mode=$3 want=$4 dir=$work/case
  local name="$mode with a $kind as $file"
  rm -rf "$dir"
  cp -r "$pristine" "$dir"
  rm "$dir/$file"
  case $kind in
    fifo) mkfifo "$dir/$file" ;;
    device) ln -s /dev/zero "$dir/$file" ;;
  esac
  local before args=() err rc
  before=$(sums "$dir")
  [ "$mode" = merge ] || args=("--$mode")
  # A tool that blocks is ended by timeout (status 124), failing the case.
  err=$(cd "$dir" && timeout -k 5 20 "$tool" "${args[@]}" 2>&1 >/dev/null)
  rc=$?
  check "$name exits $want (got $rc)" [ $rc -eq "$want" ]
  if [ "$want" -eq 1 ]; then
    check "$name names the file" grep -qF "Cannot open file ./$file" <<<"$err"
  fi
  check "$name changes nothing" [ "$(sums "$dir")" = "$before" ]
  if [ $kind = fifo ]; then
    check "$name leaves the FIFO" [ -p "$dir/$file" ]
  else
    check "$name leaves the link" [ -L "$dir/$file" ]
  fi
}

for file in "${update_files[@]}" "${client_paths[@]}"; do
  special_case "$file" fifo merge 1
  special_case "$file" fifo check 1
done
for file in "${client_paths[@]}"; do special_case "$file" fifo verify 1; done
# --verify reads only the client archives.
special_case "${update_file[Anime]}" fifo verify 0
special_case "${update_file[Graphic]}" device merge 1
special_case "$(client_path Graphic)" device verify 1

report
