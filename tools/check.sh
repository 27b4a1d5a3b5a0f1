#!/usr/bin/env bash
# Builds everything and runs every test: unit, scenario, end-to-end and the 16-bit
# freestanding compile. Installs what a fresh machine lacks first.
set -eu
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default "$@"
