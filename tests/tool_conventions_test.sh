#!/usr/bin/env bash
# Every tool speaks the conventions: --help and -h on standard output with exit 0,
# --version with the release and the commit, and a call it cannot run refused on standard
# error, each line beginning with the tool's name, with exit 2.
# Arguments: the build folder, then the expected commit ("unknown" outside a checkout).
set -u
build="$1"
commit="$2"
source "$(dirname "$0")/support/shell_checks.sh"

# Runs "$@" with stdout and stderr in files; sets rc.
run() {
  "$@" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
}

# tool, and a call it cannot run with a word its message must name
while read -r tool misuse named; do
  name=$(basename "$tool")
  for ask in --help -h; do
    run "$build/$tool" "$ask"
    [ "$rc" -eq 0 ] || fail "$name $ask: exit $rc"
    grep -q "^usage: $name" "$work/out" || fail "$name $ask: no usage on stdout: $(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "$name $ask wrote on stderr: $(cat "$work/err")"
  done
  run "$build/$tool" --version
  [ "$rc" -eq 0 ] || fail "$name --version: exit $rc"
  [ "$(cat "$work/out")" = "$name for release 1.54 of the installer, commit $commit" ] ||
    fail "$name --version says: $(cat "$work/out")"
  run "$build/$tool" $misuse
  [ "$rc" -eq 2 ] || fail "$name $misuse: exit $rc, not 2"
  [ ! -s "$work/out" ] || fail "$name $misuse wrote on stdout: $(cat "$work/out")"
  grep -q -- "$named" "$work/err" || fail "$name $misuse does not name $named: $(cat "$work/err")"
  [ -s "$work/err" ] && ! grep -v -q "^$name: " "$work/err" ||
    fail "$name $misuse: a line on stderr without the tool's name: $(cat "$work/err")"
done <<TOOLS
zu154-sim --colour --colour
zu154-dosbox --colour --colour
zu154-qemu --colour --colour
zu154-screen-svg --colour --colour
zu154-release bogus 'bogus'
zu154-release pack STUB DIR OUT
zu154-release image hd
TOOLS
exit $status
