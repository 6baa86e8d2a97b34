#!/usr/bin/env bash
# Installs what building and testing the project needs on Debian 12.
# Idempotent: installs only what is missing.
set -euo pipefail
# The release is built by the i686 compilers of the win32 thread model, the
# tests by the x86_64 ones of the posix model (see cmake/).
packages=(cmake ninja-build g++ googletest git
          g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
          g++-multilib qemu-user
          wine wine64 xvfb xdotool imagemagick fonts-wqy-zenhei
          x11-utils python3 clang libclang-rt-14-dev bsdutils coreutils)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The release's own programs run in the test command under 32-bit Wine.
# This kernel runs no 32-bit code itself: Debian's wine32 (i386 multiarch)
# runs under qemu-i386 user emulation once the i386 ELF format is handed to
# it by binfmt_misc (flags OCF: the interpreter opened now, the binary's own
# credentials, the file handed over). QEMU_RESERVED_VA is set where Wine
# runs (scripts/wine-env.sh).
sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
fi
if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  echo "installing: wine32:i386"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq wine32:i386 \
    >/dev/null
fi
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if [ ! -e "$binfmt/qemu-i386" ]; then
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386:OCF" |
    $sudo tee "$binfmt/register" >/dev/null
fi
