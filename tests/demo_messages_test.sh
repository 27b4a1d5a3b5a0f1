#!/usr/bin/env bash
# tools/demo.sh speaks when it cannot go on: a build that fails shows its output (ninja
# writes the compiler's errors on standard output) and fails; --dos without a display is
# refused at once, pointing at the headless runner, and makes no sandbox.
# Argument: the source folder.
set -u
demo="$1/tools/demo.sh"
source "$(dirname "$0")/support/shell_checks.sh"

# A cmake whose configuration passes and whose build fails as ninja fails, on stdout.
mkdir "$work/bin"
cat > "$work/bin/cmake" <<'FAKE'
#!/bin/sh
case "$1" in
  --build) echo "FAILED: src/driver/disk_space.cpp.o"
           echo "src/driver/disk_space.cpp:1:1: error: the compiler's own message"; exit 1 ;;
esac
exit 0
FAKE
chmod +x "$work/bin/cmake"
said=$(cd "$work" && PATH="$work/bin:$PATH" SANDBOX="$work/sandbox" timeout 600 bash "$demo" </dev/null 2>&1)
rc=$?
[ "$rc" -ne 0 ] || fail "a failed build went on (exit 0)"
[[ $said == *"disk_space.cpp:1:1: error: the compiler's own message"* ]] || fail "the build's errors are not shown: $said"
[[ $said == *"failed (its output is above)"* ]] || fail "no line saying the build failed: $said"
[ ! -e "$work/sandbox" ] || fail "a sandbox was made after a failed build"

said=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SANDBOX="$work/sandbox" \
  timeout 60 bash "$demo" --dos </dev/null 2>&1)
rc=$?
[ "$rc" -ne 0 ] || fail "--dos without a display was accepted"
[[ $said == *"there is no display here"* && $said == *"build/zu154-dosbox"* ]] ||
  fail "--dos without a display does not say so and point at zu154-dosbox: $said"
[ ! -e "$work/sandbox" ] || fail "--dos without a display made a sandbox"
exit $status
