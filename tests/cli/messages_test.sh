#!/usr/bin/env bash
# What the command-line tool says, and its exit status, case by case: the
# detail of each error (the file, the record, the bytes, the system's
# reason), bad folder arguments, exclusive modes, a check on read-only
# archives, count words, and the language of a run.
#   messages_test.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# Prints "N passed, M failed" and exits non-zero on any failure.
set -u
source "$(dirname "$0")/preamble.sh" "$@"
mounted=
cleanup() {
  [ "$BASHPID" = "$work_owner" ] || return 0  # see preamble.sh
  [ -n "$mounted" ] && umount -l "$mounted" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Wine runs the Windows build (paths with \); qemu the 32-bit Linux one.
s=/; [ -n "$wine" ] && s='\'
# The work folder as the tool names it (its full path), and as a sed
# pattern.
full_work=$work work_pattern=$work
if [ -n "$wine" ]; then
  full_work="Z:${work//\//\\}" work_pattern="Z:${work//\//\\\\}"
fi
# The update set's files, and the client archives as the tool names them.
ainfo=${update_file[Animeinfo]} a_data=${update_file[Anime]}
ginfo=${update_file[Graphicinfo]} g_data=${update_file[Graphic]}
animeinfo=$(client_path Animeinfo "$s")
graphicinfo=$(client_path Graphicinfo "$s") graphic=$(client_path Graphic "$s")
# Any of the eight names, or a level of the client folder, as a pattern.
names=$(printf '%s\n' "${update_files[@]}" "${client_files[@]}" \
  "${client_levels[@]}" | sed 's/\./\\./g' | paste -sd '|')
root=$([ "$(id -u)" = 0 ] && echo yes)

# Little-endian 32-bit value at an offset of a file.
put32() {  # FILE OFFSET VALUE
  local v=$3
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) \
    $((v >> 16 & 255)) $((v >> 24 & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Folders the cases start from (each case works on a copy).
client() {  # DIR: a generated client folder with its update set
  $emu "$sample" --seed 21 --frames 60 --client-graphics 50 "$1" >/dev/null
}
# One animation of one action of one frame showing graphic 0, 10 bytes at
# address 0 of the graphic data: 12 + 30 + 40 + 10 bytes to append.
tiny() {  # DIR
  client "$1"
  (cd "$1" &&
    printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$ainfo" &&
    { head -c 8 /dev/zero; printf '\1\0\0\0'; head -c 18 /dev/zero; } >"$a_data" &&
    { head -c 8 /dev/zero; printf '\12\0\0\0'; head -c 28 /dev/zero; } \
      >"$ginfo" &&
    printf 0123456789 >"$g_data")
}
tiny "$work/tiny"
client "$work/client"

# Set-ups: each prepares the case's folder (the working directory).
none() { :; }
from_tiny() { cp -r "$work/tiny/." .; }
from_client() { cp -r "$work/client/." .; }
animation_past_a() { from_tiny; put32 "$ainfo" 4 100; }
frame_past_a() { from_tiny; truncate -s 20 "$a_data"; }
graphic_past_ginfo() { from_tiny; put32 "$a_data" 20 5; }
bytes_past_g() { from_tiny; truncate -s 5 "$g_data"; }
negative_length() { from_tiny; put32 "$ginfo" 8 -5; }
a_file() { from_tiny; printf x >afile; }
one_bad_number() { from_client; put32 "$(client_path Graphicinfo)" 0 7; }
one_partial() { from_client; printf abcde >>"$(client_path Animeinfo)"; }
read_only_client() { from_client; chmod a-w "${client_paths[@]}"; }
missing_g() { from_tiny; rm "$g_data"; }
g_is_a_folder() { from_tiny; rm "$g_data"; mkdir "$g_data"; }
# Merged by the tool, so that its history records the merge.
merged_tiny() { from_tiny; $emu "$tool" . >/dev/null 2>&1; }
undone_tiny() { merged_tiny; $emu "$tool" --undo . >/dev/null 2>&1; }
appended_since() { merged_tiny; printf x >>"$(client_path Graphic)"; }
# The same set extracted again after its merge.
placed_again() {
  merged_tiny
  for f in "$ainfo" "$a_data" "$ginfo" "$g_data"; do cp "$work/tiny/$f" .; done
}
# An update index cut short: bytes past its last whole record, or none.
index_cut() { from_tiny; printf abcd >>"$ainfo"; }
index_empty() { from_tiny; : >"$ainfo"; }
# The tiny set moved into a zip, stored, with names added to it
# (EXTRA...), and with the byte at DAMAGE of G.bin's data flipped (-1:
# none).
zipped() {  # DAMAGE EXTRA...
  from_tiny
  python3 - "$@" "${update_files[@]}" <<'PY'
import os, sys, zipfile
damage, extra = int(sys.argv[1]), sys.argv[2:-4]
with zipfile.ZipFile('1.zip', 'w', zipfile.ZIP_STORED) as z:
    for name in sys.argv[-4:]:
        z.write(name)
        os.remove(name)
    for name in extra:
        z.writestr(name, b'x')
if damage >= 0:
    with zipfile.ZipFile('1.zip') as z:
        info = z.getinfo('G.bin')
    with open('1.zip', 'r+b') as f:
        at = info.header_offset + 30 + len(info.filename) + damage
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 1]))
PY
}
zip_bad_crc() { zipped 3; }
zip_outside() { zipped -1 ../x; }

# Languages: the language a run must speak, and its environment. LANG
# alone, LC_MESSAGES and their order are the POSIX build's; Wine takes the
# display language from LC_ALL.
en="en:LC_ALL=C"
zh="zh:LC_ALL=zh_CN.UTF-8"

# One language per run: in Chinese, no English word beyond the
# names, options and paths; in English, no Chinese character.
one_language() {  # en|zh TEXT
  if [ "$1" = en ]; then
    ! grep -qP '[\x{3000}-\x{9fff}\x{ff00}-\x{ffef}]' <<<"$2"
  else
    ! sed -E -e "s#$work_pattern[^ ）)（(]*##g" \
        -e 's/graphic-updater|--sha256|SHA256SUMS\.txt|SHA-256//g' \
        -e 's/--(check|verify|history|undo|forget|help|version|again)|LC_ALL|LC_MESSAGES|LANG|Windows( XP)?//g' \
        -e 's/GRAPHIC_UPDATER_HISTORY|XDG_STATE_HOME|GraphicUpdater|\.local\/state|UTC//g' \
        -e 's/LOCALAPPDATA|Local Settings|Application Data//g' \
        -e 's/[0-9a-f]{16}//g' -e 's/[A-Za-z_0-9.\/\\:-]*\.log//g' \
        -e 's/[A-Za-z_0-9./\\]*('"$names"')[A-Za-z_0-9./\\]*//g' \
        -e 's/GiB//g' -e 's/zip64|\.zip|zip|CRC|deflate|RAR|rar|7z//g' <<<"$2" |
      grep -qE '[A-Za-z]{2,}'
  fi
}

# No "1 frames": a count word agrees with its number.
counts_agree() {  # TEXT
  ! grep -qE '(^|[^0-9])1 (animations|actions|frames|graphics|bytes|problems|partial records|whole records|merges)' <<<"$1"
}

# A case: the folder made by SETUP, the tool run there with ARGS in the
# language's environment; it must end with EXIT and say TEXT (on stdout or
# stderr), in one language. A failing run changes nothing.
case_() {  # NAME SETUP LANGUAGE:ENV EXIT TEXT ARGS...
  local name=$1 setup=$2 lang=${3%%:*} environment=${3#*:} want=$4 text=$5
  shift 5
  local dir=$work/case-$((passed + failed))
  mkdir "$dir"
  (cd "$dir" && $setup)
  local before; before=$(sums "$dir")
  out=$(cd "$dir" && env -u LC_ALL -u LC_MESSAGES -u LANG $environment \
    $emu "$tool" "$@" 2>&1)
  local rc=$?
  check "$name: exits $want (got $rc)" [ $rc -eq "$want" ]
  check "$name: says \"$text\"" grep -qF -- "$text" <<<"$out"
  check "$name: one language" one_language "$lang" "$out"
  check "$name: count words agree" counts_agree "$out"
  [ "$want" -ne 0 ] && check "$name: changes nothing" [ "$(sums "$dir")" = "$before" ]
  [ $rc -eq "$want" ] && grep -qF -- "$text" <<<"$out" || echo "$out" >&2
}

# Update sets given as zips: a damaged one, one that reaches outside.
case_ "a zip with a bad CRC" zip_bad_crc "$en" 1 \
  "1.zip is damaged: entry $g_data fails its CRC check: download the set again" \
  1.zip
case_ "a zip with a bad CRC, in Chinese" zip_bad_crc "$zh" 1 \
  "1.zip 已损坏：其中的 $g_data 未通过 CRC 校验：请重新下载更新档" 1.zip
case_ "a zip that reaches outside" zip_outside "$en" 1 \
  "1.zip is refused: entry ../x names a path outside its folder" 1.zip
case_ "a zip that reaches outside, in Chinese" zip_outside "$zh" 1 \
  "已拒绝 1.zip：其中的 ../x 指向压缩包以外的位置" 1.zip
case_ "a zip to --verify" zip_outside "$en" 2 \
  "--verify takes the client folder, not an update set: 1.zip" \
  --verify 1.zip
case_ "a zip to --verify, in Chinese" zip_outside "$zh" 2 \
  "--verify 只接受客户端文件夹，不接受更新档：1.zip" --verify 1.zip

# Each kind of damage in an update set: the file, the record and the bytes.
damaged="Stream read error: the update set is damaged: "
case_ "animation past $a_data" animation_past_a "$en" 1 \
  "${damaged}.${s}$ainfo, animation 0, action 0: its record points past the end of .${s}$a_data: reading 20 bytes at offset 100 goes past the end of the file (30 bytes)"
case_ "frame past $a_data" frame_past_a "$en" 1 \
  "${damaged}.${s}$a_data, animation 0, action 0, frame 0: reading 10 bytes at offset 20 goes past the end of the file (20 bytes)"
case_ "graphic number past $ginfo" graphic_past_ginfo "$en" 1 \
  "${damaged}.${s}$a_data, animation 0, action 0, frame 0, graphic 5: its record points past the end of .${s}$ginfo: reading 40 bytes at offset 200 goes past the end of the file (40 bytes)"
case_ "graphic bytes past $g_data" bytes_past_g "$en" 1 \
  "${damaged}.${s}$ginfo, animation 0, action 0, frame 0, graphic 0: its record points past the end of .${s}$g_data: reading 10 bytes at offset 0 goes past the end of the file (5 bytes)"
case_ "negative graphic length" negative_length "$en" 1 \
  "${damaged}.${s}$ginfo, animation 0, action 0, frame 0, graphic 0: the graphic's length is negative (-5)"
case_ "check finds the same damage" frame_past_a "$en" 1 \
  "${damaged}.${s}$a_data, animation 0, action 0, frame 0: reading 10 bytes" --check
case_ "damage, in Chinese" frame_past_a "$zh" 1 \
  "读取出错：更新档已损坏：.${s}$a_data，动画 0，动作 0，帧 0：偏移 20 处的 10 字节超出了文件末尾（文件共 20 字节）"

# Files that cannot be opened: the system's reason.
case_ "missing update file" missing_g "$en" 1 \
  "Cannot open file .${s}$g_data: not found"
case_ "an update file that is a folder" g_is_a_folder "$en" 1 \
  "Cannot open file .${s}$g_data: not a regular file"
case_ "missing update file, in Chinese" missing_g "$zh" 1 \
  "无法打开文件 .${s}$g_data：找不到文件"

# The folder argument.
case_ "empty folder argument" from_tiny "$en" 2 \
  "the folder argument is empty" ""
case_ "empty folder argument, check" from_tiny "$en" 2 \
  "the folder argument is empty" --check ""
case_ "folder not found" from_tiny "$en" 2 "folder not found: 404" 404
case_ "folder not found, verify" from_tiny "$en" 2 \
  "folder not found: 404" --verify 404
case_ "a file as the folder" a_file "$en" 2 \
  "afile is neither a folder, a .zip nor one of the update set's files" afile
case_ "a file as the folder, check" a_file "$en" 2 \
  "afile is neither a folder, a .zip nor one of the update set's files" \
  --check afile
case_ "folder not found, in Chinese" from_tiny "$zh" 2 "找不到文件夹：404" 404
case_ "no update set" none "$en" 3 "no update set: .${s}$ainfo not found"
case_ "no update set, in Chinese" none "$zh" 3 "没有更新档：找不到 .${s}$ainfo"

# Modes exclude each other; the same one twice is fine.
case_ "check with verify" from_tiny "$en" 2 \
  "--check and --verify exclude each other" --check --verify
case_ "check with verify shows the usage" from_tiny "$en" 2 \
  "usage: graphic-updater" --verify . --check
case_ "check twice" from_tiny "$en" 0 "update set is sound" --check --check
case_ "check with verify, in Chinese" from_tiny "$zh" 2 \
  "--check 与 --verify 不能同时使用" --check --verify
case_ "usage, in Chinese" none "$zh" 0 "用法：graphic-updater" --help

# A set the client holds already: refused (exit 4) unless --again; a check
# warns and exits as the merge would.
case_ "set placed again" placed_again "$en" 4 \
  "this update set was merged into this client already, on "
case_ "set placed again: what to do" placed_again "$en" 4 \
  "To merge it again all the same, run with --again; to take that merge back out, run --undo"
case_ "set placed again, checked" placed_again "$en" 4 \
  "a merge would refuse it without --again" --check
case_ "set placed again, in Chinese" placed_again "$zh" 4 \
  "这套更新档已于 " 
case_ "set placed again, --again" placed_again "$en" 0 \
  "merged 1 animation" --again

# An update index cut short (a download cut short?): refused, the set kept,
# unless asked again; then merged as far as its whole records go, with a
# warning of what the whole set then does.
case_ "index cut short" index_cut "$en" 5 \
  ".${s}$ainfo holds 1 whole record and 4 bytes more: a download cut short? Nothing was merged, and the set stays. Download the set again; to merge its whole records now all the same, run with --again"
case_ "index cut short, checked" index_cut "$en" 5 \
  "holds 1 whole record and 4 bytes more: a download cut short? A merge would refuse it without --again" --check
case_ "index cut short, checked: its whole records sound" index_cut "$en" 5 \
  "the update set's whole records are sound: 1 animation" --check
check "index cut short, checked: not called sound" \
  [ -z "$(grep "^update set is sound" <<<"$out")" ]
case_ "index cut short, merged again as asked" index_cut "$en" 0 \
  "warning: .${s}$ainfo holds 1 whole record and 4 bytes more: a download cut short? Only the whole records are merged; download the set again and run it before anything else is merged: only the animations this merge lacks are then added" --again
case_ "index without a record" index_empty "$en" 5 \
  ".${s}$ainfo holds no whole record (0 bytes): a download cut short? Nothing was merged, and the set stays"
case_ "index without a record, as asked" index_empty "$en" 0 \
  "warning: .${s}$ainfo holds no whole record (0 bytes): a download cut short? There is nothing to merge" --again
case_ "index cut short, in Chinese" index_cut "$zh" 5 \
  "含 1 条完整记录，另有 4 字节：下载不完整？未做任何改动，更新档保留"

# A check opens the client archives for reading only; a merge refuses them.
case_ "check of read-only archives" read_only_client "$en" 1 \
  "60 frames, 60 graphics" --check
case_ "check of read-only archives: says the merge would fail" \
  read_only_client "$en" 1 "a merge would fail: Cannot open file" --check
if [ -n "$wine" ] || [ -n "$root" ]; then
  refused="the file is read-only"  # the tool's own refusal, or Windows'
else
  refused="access denied"
fi
case_ "merge into read-only archives" read_only_client "$en" 1 \
  "Cannot open file .${s}$animeinfo: $refused"

# Count words agree with their numbers.
case_ "one of each merged" from_tiny "$en" 0 \
  "merged 1 animation, 1 action, 1 frame, 1 graphic; appended 92 bytes"
case_ "one of each merged, in Chinese" from_tiny "$zh" 0 \
  "已合并 1 个动画、1 个动作、1 帧、1 张图档；共追加 92 字节"
case_ "one problem" one_bad_number "$en" 1 "graphics: 1 problem" --verify
case_ "one problem names the record" one_bad_number "$en" 1 \
  ".${s}$graphicinfo: record 0: its graphic number is not its position" \
  --verify
case_ "one problem, in Chinese" one_bad_number "$zh" 1 "：1 处问题" --verify
case_ "one partial record" one_partial "$en" 0 \
  "; 1 partial record at the end, past the last whole record, which no reader reaches" --verify
case_ "one partial record, the finding" one_partial "$en" 0 \
  "${client_file[Animeinfo]}: 5 bytes of a partial record past its" --verify
case_ "one partial record, in Chinese" one_partial "$zh" 0 \
  "末尾有 1 条不完整的记录" --verify
case_ "a partial record is cut, in Chinese" one_partial "$zh" 0 \
  "${client_file[Animeinfo]} 末尾截去最后一条完整记录之后的 5 字节"

# The merge history: the listing, an undo, and what refuses one.
case_ "history of a merge" merged_tiny "$en" 0 "  added 92 bytes" --history
case_ "history names the set" merged_tiny "$en" 0 \
  "($ainfo 12, $a_data 30, $ginfo 40, $g_data 10 bytes)" --history
case_ "history names the set, in Chinese" merged_tiny "$zh" 0 \
  "（$ainfo 12、$a_data 30、$ginfo 40、$g_data 10 字节）" --history
case_ "history of a merge, in Chinese" merged_tiny "$zh" 0 "  追加 92 字节" \
  --history
# The folder by its full path: "." would say nothing.
case_ "history without a merge" from_tiny "$en" 0 \
  "no merge into $full_work$s" --history
case_ "history without a merge, in Chinese" from_tiny "$zh" 0 \
  " 没有更新记录" --history
case_ "history of an undone merge" undone_tiny "$en" 0 "; undone " --history
case_ "history of an undone merge, in Chinese" undone_tiny "$zh" 0 "；已于 " \
  --history
case_ "undo" merged_tiny "$en" 0 \
  "removed 92 bytes; the client archives are as they were before it" --undo
case_ "undo, in Chinese" merged_tiny "$zh" 0 "：移除 92 字节；" --undo
case_ "nothing to undo" from_tiny "$en" 1 \
  "nothing to undo: no merge into . is recorded" --undo
case_ "nothing to undo, in Chinese" undone_tiny "$zh" 1 \
  "没有可以撤销的更新：客户端文件夹 . 的更新记录中，没有尚未撤销的更新。" \
  --undo
case_ "undo after an append" appended_since "$en" 1 \
  ".${s}$graphic is " --undo
case_ "undo after an append, in Chinese" appended_since "$zh" 1 \
  "客户端文件此后已有改动：" --undo
case_ "history with undo" from_tiny "$en" 2 \
  "--history and --undo exclude each other" --history --undo

# The locale: LC_ALL, else LC_MESSAGES, else LANG (the POSIX build).
if [ -z "$emu" ]; then
  case_ "LANG=zh_CN.UTF-8" none "zh:LANG=zh_CN.UTF-8" 3 "没有更新档"
  case_ "LANG=C" none "en:LANG=C" 3 "no update set"
  case_ "LC_MESSAGES before LANG" none "zh:LANG=C LC_MESSAGES=zh_CN.UTF-8" 3 \
    "没有更新档"
  case_ "LC_ALL before LANG" none "en:LANG=zh_CN.UTF-8 LC_ALL=C" 3 \
    "no update set"
  case_ "an empty LC_ALL does not count" none "zh:LC_ALL= LANG=zh_CN.UTF-8" 3 \
    "没有更新档"
fi

# A file held by another program (an exclusive flock on POSIX; Wine's own
# sharing does not see one, so the Windows backend's refusal is tested by
# the platform tests).
if [ -z "$emu" ] && command -v flock >/dev/null; then
  held=$work/held
  mkdir "$held" && (cd "$held" && from_tiny)
  exec {lock}<"$held/$g_data"
  flock -x -n "$lock"
  before=$(sums "$held")
  out=$(cd "$held" && LC_ALL=C "$tool" 2>&1); rc=$?
  check "held file: exits 1" [ $rc -eq 1 ]
  check "held file: says so" grep -qF \
    "Cannot open file ./$g_data: held by another program: the game, or this tool at work in another window" \
    <<<"$out"
  check "held file: changes nothing" [ "$(sums "$held")" = "$before" ]
  out=$(cd "$held" && LC_ALL=zh_CN.UTF-8 "$tool" 2>&1)
  check "held file, in Chinese" grep -qF "文件正被其他程序占用：游戏，或在另一个窗口中运行的本工具" <<<"$out"
  exec {lock}<&-
fi

# A full disk: the folder on a tmpfs (where mounting is allowed) with room
# for half of the graphic bytes to append; the pass is rolled back.
full=$work/full
mkdir "$full" "$work/full-set"
$emu "$sample" --seed 23 --frames 300 --client-graphics 20 --min-bytes 3000 \
  --max-bytes 4000 "$work/full-set" >/dev/null
room=$(( $(du -sb "$work/full-set" | cut -f1) + 16 * 4096 +
         $(stat -c %s "$work/full-set/$g_data") / 2 ))
if mount -t tmpfs -o size=$room tmpfs "$full" 2>/dev/null; then
  mounted=$full
  cp -r "$work/full-set/." "$full"
  before=$(sums "$full")
  out=$(cd "$full" && LC_ALL=C $emu "$tool" 2>&1); rc=$?
  check "disk full: exits 1" [ $rc -eq 1 ]
  check "disk full: names the archive and the reason" grep -qE \
    "Stream write error: .${s//\\/\\\\}${graphic//\\/\\\\}: writing [0-9]+ bytes at offset [0-9]+ failed: the disk is full" \
    <<<"$out"
  check "disk full: rolled back" [ "$(sums "$full")" = "$before" ]
  [ $rc -eq 1 ] || echo "$out" >&2
  umount -l "$full" && mounted=
else
  echo "note: no tmpfs could be mounted; the full disk is left to the unit tests" >&2
fi

report
