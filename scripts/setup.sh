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
