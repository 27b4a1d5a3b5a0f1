#!/usr/bin/env bash
# Builds everything and runs every test: unit, scenario, end-to-end and the 16-bit
# freestanding compile, first as built for use (preset default), then under AddressSanitizer
# and UndefinedBehaviorSanitizer (preset sanitize); then runs each libFuzzer target of fuzz/
# (preset fuzz) from its seed corpus with a fixed seed, for a fixed number of inputs or at
# most 10 seconds, whichever ends first.
# Installs what a fresh machine lacks first. Arguments go to both ctest runs (e.g. -R NAME,
# -L LABEL); a pattern that matches no test fails the run (the test presets say so).
set -eu
cd "$(dirname "$0")/.."
bash tools/setup.sh
for preset in default sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" "$@"
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzz_runs=${ZU_FUZZ_RUNS:-200000}
fuzz_seconds=${ZU_FUZZ_SECONDS:-10}
findings=build-fuzz/findings
mkdir -p "$findings"
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  target=build-fuzz/fuzz/$name
  grown=$(mktemp -d)  # new inputs go here, so the committed seeds stay as they are
  echo "fuzzing $name: $fuzz_runs inputs or $fuzz_seconds s"
  if ! "$target" -seed=1 -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" -artifact_prefix="$findings/$name-" \
        "$grown" "fuzz/corpus/$name" >"$findings/$name.log" 2>&1; then
    rm -rf "$grown"
    tail -n 40 "$findings/$name.log"
    echo "$name found a fault; the input is in $findings/ (log: $findings/$name.log)"
    exit 1
  fi
  rm -rf "$grown"
  grep -h '^Done' "$findings/$name.log"
done
