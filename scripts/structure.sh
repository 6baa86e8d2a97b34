#!/usr/bin/env bash
# Figures on the code's shape, for one or more revisions (default HEAD):
#   - the longest functions of the program's own code (platform, updater,
#     shell, cli), in lines, from universal-ctags;
#   - the program files that name an error, for a few errors of each sort;
#   - places that spell out the four archives by hand: runs of at most four
#     lines naming all four (as identifiers or file names), in the program,
#     tools, bench and fuzzer, and in tests and scripts;
#   - copies of helpers that tests share.
# Usage: scripts/structure.sh [--list] [REV...]
set -euo pipefail
cd "$(dirname "$0")/.."
list=
[ "${1:-}" = --list ] && { list=--list; shift; }
[ $# -gt 0 ] || set -- HEAD
if ! ctags --version 2>/dev/null | grep -q Universal; then
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y -qq universal-ctags >/dev/null
fi

longest() {  # rev
  local d; d=$(mktemp -d)
  git archive "$1" platform updater shell cli | tar -x -C "$d"
  (cd "$d" && ctags -R --languages=C++ --kinds-C++=f --fields=+ne -o - . |
    awk -F'\t' '{ for (i = 4; i <= NF; i++) {
                    if ($i ~ /^line:/) { split($i, a, ":"); l = a[2] }
                    if ($i ~ /^end:/) { split($i, b, ":"); e = b[2] } }
                  print e - l + 1, $2 ":" l, $1 }' |
    sort -rn | head -3)
  rm -rf "$d"
}

four() {  # rev
  python3 - "$1" "$list" <<'PY'
import re, subprocess, sys
rev, listing = sys.argv[1], sys.argv[2] == '--list'
names = [r'Animeinfo|\bAinfo',
         r'\bAnime(?!info)|\bA(\.bin|In)\b|[.>&]A\b',
         r'Graphicinfo|\bGinfo',
         r'\bGraphic(?!info|s\b|Info|Record|Writer|Number|Buffer)|\bG(\.bin|In)\b|[.>&]G\b']
files = subprocess.run(['git', 'ls-tree', '-r', '--name-only', rev],
                       capture_output=True, text=True, check=True).stdout.split()
counts = {'program': 0, 'tests': 0}
for f in files:
    if not re.search(r'\.(cpp|h|sh|py|def)$', f) or f.startswith('scripts/structure'):
        continue
    text = subprocess.run(['git', 'show', f'{rev}:{f}'], capture_output=True,
                          text=True, check=True).stdout
    lines = [l.split('//')[0] for l in text.split('\n')]
    i = 0
    while i < len(lines):
        window = '\n'.join(lines[i:i + 4])
        if all(re.search(n, window) for n in names):
            counts['tests' if f.startswith(('tests/', 'scripts/')) else 'program'] += 1
            if listing: print(f'    {f}:{i + 1}')
            i += 4
        else:
            i += 1
print(f"  program, tools, bench, fuzzer: {counts['program']}; tests and scripts: {counts['tests']}")
PY
}

errors() {  # rev
  # The program files that name an error's id: the files that raising a
  # new error of its sort touches (a state error, a history refusal, a
  # zip's refusal, an error with the error behind it).
  local id n line=
  for id in NotAllOpen DamagedIndex NotRestored HistoryHeld CutMergeShrunk \
            UndoMovedOn ZipEntryCrc; do
    n=$( (git grep -l -w "$id" "$1" -- platform updater shell cli || true) | wc -l)
    line+=" $id $n,"
  done
  echo "  ${line# }" | sed 's/,$//'
}

copies() {  # rev, label, pattern, paths...
  local rev=$1 label=$2 pattern=$3; shift 3
  printf '  %-52s %s\n' "$label" \
    "$( (git grep -l -E "$pattern" "$rev" -- "$@" || true) | wc -l)"
}

for rev in "$@"; do
  echo "== $rev ($(git log -1 --format=%h "$rev"))"
  echo "longest functions (lines):"
  longest "$rev" | sed 's/^/  /'
  echo "program files naming an error (its row, its raise, its kinds):"
  errors "$rev"
  echo "places spelling out the four archives:"
  four "$rev"
  echo "copies of shared test helpers (files defining one):"
  copies "$rev" "files that run the reference pass themselves" \
    'ReferenceMerge\(' tests fuzz ':!tests/support/ReferencePass.*'
  copies "$rev" "snapshot of the eight files (memory)" \
    '^(inline )?FileSet Snapshot\(|FileSet\{get\(p\.Ainfo\)' tests fuzz
  copies "$rev" "using Bytes =" 'using Bytes =' tests fuzz
  copies "$rev" "streams forwarding to an inner stream" \
    'SetPosition\(Position_\)' .
  copies "$rev" "Windows process start in tests" 'CreateProcessW' tests/platform tests/robustness tests/support
  copies "$rev" "large-graphic set built" \
    'Pattern\((1200000|graphicBytes), 6\)' tests
done
