#!/usr/bin/env bash
# tools/demo.sh refuses a SANDBOX that is not a folder, or that holds something and is not
# a sandbox the demo made, with a message and a failing exit, and leaves it as it was;
# a relative SANDBOX is the caller's. Argument: the source folder.
set -u
demo="$1/tools/demo.sh"
source "$(dirname "$0")/support/shell_checks.sh"

# Runs the demo with SANDBOX=$1 and ZU_DEMO_KEEP=$2 from the folder $work; sets rc and said.
run_demo() {
  said=$(cd "$work" && SANDBOX=$1 ZU_DEMO_KEEP=$2 timeout 600 bash "$demo" </dev/null 2>&1)
  rc=$?
}

mkdir -p "$work/mine/INSTALL"
echo "notes" > "$work/mine/notes.txt"
echo "data" > "$work/mine/INSTALL/QVARLIN.INS"
listing() { (cd "$work/mine" && find . | sort && cat notes.txt INSTALL/QVARLIN.INS); }
before=$(listing)
for sandbox in "$work/mine" mine; do
  for keep in "" 1; do
    run_demo "$sandbox" "$keep"
    case=" (SANDBOX=$sandbox ZU_DEMO_KEEP=$keep)"
    [ "$rc" -ne 0 ] || fail "a folder the demo did not make was accepted$case"
    [[ $said == *"$work/mine is not empty and is not a sandbox the demo made"* ]] ||
      fail "no refusal naming the folder$case: $said"
    [ "$(listing)" = "$before" ] || fail "the folder changed$case"
  done
done

echo "a file" > "$work/file"
run_demo "$work/file" ""
[ "$rc" -ne 0 ] || fail "a file as SANDBOX was accepted"
[[ $said == *"SANDBOX $work/file is not a folder"* ]] || fail "no refusal of the file: $said"
[ "$(cat "$work/file")" = "a file" ] || fail "the file changed"
exit $status
