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
# emulator offers no io_uring.
packages=(cmake ninja-build g++ googletest git ccache
          g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
          g++-multilib
          wine wine64 wine32:i386 fonts-wine xvfb xdotool imagemagick
          fonts-wqy-zenhei
          x11-utils python3 clang libclang-rt-14-dev bsdutils coreutils
          zlib1g-dev lib32z1-dev libz-mingw-w64-dev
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
qemu_have=$(dpkg-query -W -f '${Version}' qemu-user 2>/dev/null || true)
if [ -z "$qemu_have" ] || dpkg --compare-versions "$qemu_have" lt 1:8.0; then
  missing+=(qemu-user/bookworm-backports)
  if ! apt-cache policy 2>/dev/null | grep -q bookworm-backports; then
    printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' \
      'Suites: bookworm-backports' 'Components: main' \
      'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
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
