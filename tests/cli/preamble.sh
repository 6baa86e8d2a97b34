# The command-line test scripts' common start; sourced, not run, after
# `set -u`:
#   source preamble.sh GRAPHIC_UPDATER MAKE_SAMPLE [EMULATOR]
# EMULATOR: wine for the Windows build, qemu-i386 for the 32-bit Linux one.
# Gives tool, sample and emu; wine (1 under Wine); run (the tool under the
# emulator); work, a fresh folder removed on exit (a script that needs more
# at exit sets a trap of its own that removes it too); the merge history
# in $work/state, never the user's (the tool under Wine is told it on
# drive Z:); and the shared checks and archive names (checks.sh,
# archives.sh).
tool=$(realpath "$1") sample=$(realpath "$2") emu=${3:-}
wine=; case $emu in *wine*) wine=1 ;; esac
run() { $emu "$tool" "$@"; }
work=$(mktemp -d)
# Removed by this shell only: a job forked from it that an interrupt meant
# for the program reaches before it becomes the program runs the exit trap
# too (and so would take the folder from under every later check).
work_owner=$BASHPID
trap '[ "$BASHPID" != "$work_owner" ] || rm -rf "$work"' EXIT
export GRAPHIC_UPDATER_HISTORY=$work/state
[ -n "$wine" ] && GRAPHIC_UPDATER_HISTORY="Z:$work/state"
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/archives.sh"
# A reader of a history, holding it as --history does (the helper the build
# names in GU_HOLD_FILE, where it gives one): hold_begin FILE, named as the
# tool takes it, starts one and waits until it holds the file; hold_end
# lets it go.
hold_file=${GU_HOLD_FILE:-}
hold_begin() {  # FILE
  coproc HOLDER { $emu "$hold_file" "$1"; }
  local line=; read -r line <&"${HOLDER[0]}"
  [[ $line == held* ]]
}
hold_end() {
  local in=${HOLDER[1]} holder=$HOLDER_PID
  eval "exec $in>&-"
  wait "$holder"
}
