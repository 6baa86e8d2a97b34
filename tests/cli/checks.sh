# The command-line test scripts' shared checks; sourced, not run.
#   check NAME COMMAND...  counts COMMAND's success, names a failure
#   sums DIR               the checksums of every regular file under DIR
#                          (regular files only: reading a FIFO would wait)
#   report                 prints "N passed, M failed"; fails on any failure
passed=0 failed=0
check() {
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAIL: $name" >&2; fi
}
sums() { (cd "$1" && find . -type f | sort | xargs sha256sum); }
report() {
  echo "$passed passed, $failed failed"
  [ $failed -eq 0 ]
}
