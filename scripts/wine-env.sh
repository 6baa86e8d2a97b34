# Sourced by the scripts that run the Windows program under Wine.
#
#   GU_BUILD_DIR=build/win64 . scripts/wine-env.sh
#
# Sets WINEPREFIX (inside the build folder, so a clean build starts afresh;
# GU_WINEPREFIX names another place, for a prefix too slow to make anew),
# quietens Wine, creates the prefix once (宋体/SimSun and the dialog and
# message fonts mapped to the WenQuanYi font, frames drawn by Wine in
# classic colours), and starts a private Xvfb when no display answers. The
# caller gets gu_wine_cleanup, which stops what this file started; it is
# installed as an EXIT trap unless GU_NO_TRAP is set.
#
# With GU_DPI set (e.g. 144), the session uses a copy of the prefix whose
# screen has that many pixels per inch.
#
# Needs: wine64 wine xvfb xdotool x11-utils imagemagick fonts-wqy-zenhei.

_gu_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${GU_BUILD_DIR:=$_gu_repo/build/win64}"
GU_BUILD_DIR=$(mkdir -p "$GU_BUILD_DIR" && cd "$GU_BUILD_DIR" && pwd)
export GU_BUILD_DIR

export WINEPREFIX="${GU_WINEPREFIX:-$GU_BUILD_DIR/wineprefix}"
mkdir -p "$(dirname "$WINEPREFIX")"
_gu_prefix_lock="$WINEPREFIX.lock"
export WINEDEBUG=-all
# win64 (the default): the 64-bit twin and the tests; win32: the release's
# own 32-bit programs, in a prefix of their own (GU_BUILD_DIR apart).
: "${GU_WINE_ARCH:=win64}"
export WINEARCH=$GU_WINE_ARCH
# No Mono or Gecko prompts: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The loader by name: once Debian's wine32 is installed, "wine" starts the
# 32-bit loader for every program, and the 64-bit twin keeps its speed only
# through the 64-bit one. 32-bit code runs here through qemu-i386
# (scripts/setup.sh).
if [ "$GU_WINE_ARCH" = win32 ]; then
  GU_WINE=/usr/lib/wine/wine
elif [ -x /usr/lib/wine/wine64 ]; then
  GU_WINE=/usr/lib/wine/wine64
elif command -v wine64 >/dev/null 2>&1; then
  GU_WINE=wine64
else
  GU_WINE=wine
fi
export GU_WINE
# Programs a program starts come up through the same loader.
case $GU_WINE in /*) export WINELOADER=$GU_WINE ;; esac

_gu_xvfb_pid=

gu_wine_cleanup() {
  # wineserver -k ends only the server of our own prefix.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$_gu_xvfb_pid" ]; then
    kill "$_gu_xvfb_pid" 2>/dev/null || true
    wait "$_gu_xvfb_pid" 2>/dev/null || true
    _gu_xvfb_pid=
  fi
}

_gu_display_usable() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if ! _gu_display_usable; then
  # A free display number: the first without a lock file.
  _gu_n=90
  while [ -e "/tmp/.X$_gu_n-lock" ] || [ -e "/tmp/.X11-unix/X$_gu_n" ]; do
    _gu_n=$((_gu_n + 1))
  done
  Xvfb ":$_gu_n" -screen 0 1024x768x24 -dpi 96 -nolisten tcp \
    >/dev/null 2>&1 &
  _gu_xvfb_pid=$!
  export DISPLAY=":$_gu_n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  export GU_HEADLESS=1
fi

if [ -z "${GU_NO_TRAP:-}" ]; then
  trap gu_wine_cleanup EXIT
fi

# The prefix's registry settings, checked in beside this script.
_gu_prefix_settings="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-prefix.reg"

# Created once (again when the settings change: the stamp is their hash); a
# lock keeps parallel tests from racing on a fresh prefix.
_gu_prefix_stamp=$(sha256sum <"$_gu_prefix_settings" | cut -c1-16)
(
  flock 9
  if [ "$(cat "$WINEPREFIX/.gu-ready" 2>/dev/null)" != "$_gu_prefix_stamp" ]; then
    rm -rf "$WINEPREFIX"
    "$GU_WINE" wineboot -i >/dev/null 2>&1
    _gu_reg="$WINEPREFIX.reg"
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$_gu_prefix_settings"; } \
      >"$_gu_reg"
    # The Windows name by hand: winepath starts whichever loader "wine"
    # means, which may not be the one this prefix was made by.
    "$GU_WINE" regedit /S "Z:${_gu_reg//\//\\}" >/dev/null 2>&1
    # Caption buttons are drawn with Marlett; some packagings leave it where
    # this Wine does not look.
    for _gu_f in /usr/share/wine/fonts/marlett.ttf; do
      [ -f "$_gu_f" ] && cp "$_gu_f" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # Ended rather than awaited: under emulation Wine's own services may
    # never end by themselves. The server writes the registry as it ends.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    # A prefix without its fonts fails every window test in puzzling ways:
    # say so here instead.
    if ! grep -q 'WenQuanYi' "$WINEPREFIX/user.reg"; then
      echo "wine-env.sh: the settings $_gu_reg were not imported into" \
        "the Wine prefix $WINEPREFIX; it is made again at the next run" >&2
      exit 1
    fi
    echo "$_gu_prefix_stamp" >"$WINEPREFIX/.gu-ready"
  fi
) 9>"$_gu_prefix_lock"

# The copy for another DPI shares the base prefix's program files by hard
# links; the registry and the settings files, which Wine may rewrite, are
# its own. Only the DPI setting differs.
if [ -n "${GU_DPI:-}" ]; then
  _gu_base=$WINEPREFIX
  export WINEPREFIX="$GU_BUILD_DIR/wineprefix-dpi$GU_DPI"
  (
    flock 9
    _gu_stamp="$_gu_prefix_stamp-$GU_DPI"
    if [ "$(cat "$WINEPREFIX/.gu-ready" 2>/dev/null)" != "$_gu_stamp" ]; then
      rm -rf "$WINEPREFIX"
      cp -al "$_gu_base" "$WINEPREFIX"
      rm -f "$WINEPREFIX/.gu-ready" "$WINEPREFIX"/*.reg
      cp "$_gu_base"/*.reg "$WINEPREFIX/"
      find "$WINEPREFIX/drive_c" -type f -name '*.ini' \
        -exec sh -c 'cp "$1" "$1.tmp" && mv "$1.tmp" "$1"' _ {} \;
      sed -i "s/^\"LogPixels\"=dword:.*/\"LogPixels\"=dword:$(printf %08x "$GU_DPI")/" \
        "$WINEPREFIX"/*.reg
      echo "$_gu_stamp" >"$WINEPREFIX/.gu-ready"
    fi
  ) 9>"$_gu_prefix_lock"
fi
