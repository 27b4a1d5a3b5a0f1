# Sourced by the shell tests: $work, a temporary folder removed when the test ends, and
# fail, which prints a check that failed and sets $status, the test's exit code, to 1.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
