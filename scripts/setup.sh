#!/usr/bin/env bash
# Installs what building and testing the project needs on Debian 12.
# Idempotent: installs only what is missing, with one package-list update
# and one install.
set -euo pipefail
sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
# The release is built by the i686 compilers of the win32 thread model, the
# tests by the x86_64 ones of the posix model (see cmake/). ccache keeps
# compiled objects between runs from clean checkouts. liburing for the
# Linux build, named with its architecture (dpkg knows a package installed
# for two only by that); the 32-bit build reads with pread alone, as its
# emulator offers no io_uring. xxHash's header (libxxhash-dev) for the
# content sums, taken header-only by every build, the Windows ones too.
packages=(cmake ninja-build g++ googletest git ccache
          g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
          g++-multilib
          wine wine64 wine32:i386 fonts-wine xvfb xdotool imagemagick
          fonts-wqy-zenhei
          x11-utils python3 clang libclang-rt-14-dev bsdutils coreutils
          zlib1g-dev lib32z1-dev libz-mingw-w64-dev libxxhash-dev
          "liburing-dev:$(dpkg --print-architecture)")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

# The release's own programs run in the test command under 32-bit Wine.
# This kernel runs no 32-bit code itself: Debian's wine32 (i386 multiarch)
# runs under qemu-i386 user emulation once the i386 ELF format is handed to
# it by binfmt_misc (flags OCF: the interpreter opened now, the binary's own
# credentials, the file handed over).
update=
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  update=1
fi
# qemu-i386 from bookworm-backports (10.x, one static program): bookworm's
# 7.2 ignores the address Wine asks mmap for, and Wine then probes the
# upper two gigabytes 64 KiB at a time: a minute for every 32-bit Wine
# process and a quarter of an hour for a 32-bit prefix, against a second.
# "URI [KEYRING]" of the first configured source with the suite bookworm,
# in either of apt's formats (deb822 stanzas, one-line entries).
bookworm_source() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk 'function flush() {
           if (deb && suite && uri != "") { print uri, key; found = 1; exit }
           deb = suite = 0; uri = key = ""
         }
         /^[[:space:]]*$/ { flush(); next }
         /^#/ { next }
         tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
         tolower($1) == "uris:" { uri = $2 }
         tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == "bookworm") suite = 1 }
         tolower($1) == "signed-by:" { key = $2 }
         END { if (!found) flush(); exit !found }' "$f" && return 0
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$f" ] || continue
    awk '$1 == "deb" {
           key = ""; i = 2
           if ($2 ~ /^\[/) {
             for (; i <= NF; i++) {
               if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
               if ($i ~ /\]$/) { i++; break }
             }
           }
           if ($(i + 1) == "bookworm") { print $i, key; found = 1; exit }
         }
         END { exit !found }' "$f" && return 0
  done
  return 1
}
qemu_have=$(dpkg-query -W -f '${Version}' qemu-user 2>/dev/null || true)
if [ -z "$qemu_have" ] || dpkg --compare-versions "$qemu_have" lt 1:8.0; then
  missing+=(qemu-user/bookworm-backports)
  if ! apt-cache policy 2>/dev/null | grep -q bookworm-backports; then
    # The archive this machine already takes bookworm from, with its key:
    # backports is another suite of the same archive.
    read -r uri key < <(bookworm_source) || {
      echo "setup.sh: no configured apt source serves bookworm; add its" \
        "bookworm-backports suite to your sources and run again" >&2
      exit 1
    }
    printf '%s\n' 'Types: deb' "URIs: $uri" 'Suites: bookworm-backports' \
      'Components: main' ${key:+"Signed-By: $key"} |
      $sudo tee /etc/apt/sources.list.d/bookworm-backports.sources >/dev/null
    update=1
  fi
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  update=1
fi
if [ -n "$update" ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
fi
# The F flag opens the interpreter at registration, so an entry made before
# qemu-user was upgraded keeps running the old program. A stamp under /run,
# forgotten at a restart like the entry, names the program the entry holds.
qemu=/usr/bin/qemu-i386
stamp=/run/graphic-updater-qemu-i386
want=$(stat -c '%i %Y' "$qemu")
if [ -e "$binfmt/qemu-i386" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  echo -1 | $sudo tee "$binfmt/qemu-i386" >/dev/null
fi
if [ ! -e "$binfmt/qemu-i386" ]; then
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:$qemu:OCF" |
    $sudo tee "$binfmt/register" >/dev/null
  echo "$want" | $sudo tee "$stamp" >/dev/null
fi
