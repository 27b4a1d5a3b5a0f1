#!/usr/bin/env bash
# Builds everything and runs every test: unit, scenario, end-to-end and the 16-bit
# freestanding compile, first as built for use (preset default), then under AddressSanitizer
# and UndefinedBehaviorSanitizer (preset sanitize). Installs what a fresh machine lacks first.
# Arguments go to both ctest runs (e.g. -R NAME).
set -eu
cd "$(dirname "$0")/.."
bash tools/setup.sh
for preset in default sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" "$@"
done
