#!/usr/bin/env bash
# Builds the installer, makes the sample release, packs ZU-154.EXE into a sandbox drive
# and starts it there in this terminal. The sandbox folder is drive C: of the run.
set -eu
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target zu154 zu154-release >/dev/null
sandbox=${SANDBOX:-$PWD/build/sandbox}
rm -rf "$sandbox"
mkdir -p "$sandbox/INSTALL" "$sandbox/sample"
build/zu154-release sample "$sandbox/sample" >/dev/null
build/zu154-release pack build/zu154 "$sandbox/sample" "$sandbox/INSTALL/ZU-154.EXE" >/dev/null
(cd "$sandbox/sample" && zip -q -X -9 "$sandbox/INSTALL/ZU-154.ZIP" *)
build/zu154-release stamp "$sandbox/INSTALL/ZU-154.ZIP" >/dev/null
rm -rf "$sandbox/sample"
echo "Sandbox drive C: is $sandbox"
cd "$sandbox/INSTALL"
export DOS_DRIVES="C=$sandbox"
exec ./ZU-154.EXE
