#!/usr/bin/env bash
# Compiles the installer's own code, the screen toolkit and the runtime stand-in for a
# 16-bit x86 target with no hosted library, so nothing host-specific creeps above the
# platform layer. Fails on the first unit that does not compile that way.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The target, CPU and defines of the real-mode DOS build itself.
mapfile -t target_flags <src/platform/dos16/target.flags
# The folders of the portable code, as the build takes them.
mapfile -t folders < <(awk '/^[a-z]/ { print "src/" $1 }' src/portable_folders.txt)
if [ "${#folders[@]}" -eq 0 ]; then echo "no folders in src/portable_folders.txt"; exit 1; fi
failed=0
count=0
for f in $(printf '%s/*.cpp ' "${folders[@]}"); do
  [ -e "$f" ] || continue
  count=$((count + 1))
  if ! clang++ "${target_flags[@]}" -Os -Werror=implicit-function-declaration -Isrc \
        -c "$f" -o "$out/unit.o" 2>"$out/err"; then
    echo "not freestanding: $f"
    cat "$out/err"
    failed=1
  fi
done
if grep -rnE '#include +["<](platform/(host|sim)/|unistd|stdio|cstdio|string>|vector|cstring|cstdlib|stdlib)' \
     "${folders[@]}"; then
  echo "host headers included above the platform layer (lines above)"
  failed=1
fi
echo "freestanding 16-bit compile: $count units checked"
exit $failed
