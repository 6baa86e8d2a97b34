#!/usr/bin/env bash
# Two builds of one commit give the same release, byte for byte: HEAD of
# the repository at REPO is checked out twice into fresh temporary folders,
# the win32 package is built in each, the first is checked by
# check_package.py, and both program files and the archive are compared. A
# difference is named with its first differing bytes.
#
#   package.sh REPO
#
# Exit status 0 alike, 1 different or a build failed, 77 when REPO is no
# git checkout (nothing to clone).
set -euo pipefail
repo=$1
commit=$(git -C "$repo" rev-parse --verify -q HEAD) || {
  echo "skip: $repo is no git checkout"
  exit 77
}
work=$(mktemp -d "${TMPDIR:-/tmp}/gu-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Compiled afresh both times: objects from ccache would make the bytes the
# same whether or not the compilers give the same output.
export CCACHE_DISABLE=1
for copy in a b; do
  # --shared reads the objects in place: HEAD is there even when no branch
  # holds it.
  git clone -q --shared --no-checkout "$repo" "$work/$copy"
  git -C "$work/$copy" checkout -q --detach "$commit"
  echo "== building $commit in $work/$copy"
  (cd "$work/$copy" && scripts/build.sh --target package win32) \
    >"$work/$copy.log" 2>&1 || {
    tail -n 30 "$work/$copy.log"
    echo "FAIL: the build in $work/$copy failed"
    exit 1
  }
done

version=$(sed -n 's/^project(GraphicUpdater VERSION \([0-9.]*\).*/\1/p' \
  "$work/a/CMakeLists.txt")
failed=0
python3 "$(dirname "$0")/check_package.py" "$work/a/build/win32" \
  "$work/a/build/win32/GraphicUpdater-$version-win32.zip" || failed=1
for file in bin/GraphicUpdater.exe bin/graphic-updater.exe \
    "GraphicUpdater-$version-win32.zip"; do
  one="$work/a/build/win32/$file" two="$work/b/build/win32/$file"
  if [ ! -f "$one" ] || [ ! -f "$two" ]; then
    echo "FAIL $file: not built"
    failed=1
  elif cmp -s "$one" "$two"; then
    echo "same $(sha256sum "$one" | cut -c1-64)  $file"
  else
    echo "FAIL $file differs; first differing bytes (offset, octal values):"
    cmp -l "$one" "$two" | head -n 5 || true
    failed=1
  fi
done
exit "$failed"
