#!/usr/bin/env bash
# Builds the installer, makes the sample release, packs ZU-154.EXE into a sandbox drive
# and starts it there in this terminal. The sandbox folder is drive C: of the run; a
# stand-in command interpreter at C:\COMMAND.COM serves the upgrade's export and backup.
# With ZU_DEMO_KEEP=1 an earlier installation in the sandbox stays, so a second run upgrades.
set -eu
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target zu154 zu154-release >/dev/null
sandbox=${SANDBOX:-$PWD/build/sandbox}
[ "${ZU_DEMO_KEEP:-}" = 1 ] || rm -rf "$sandbox"
rm -rf "$sandbox/INSTALL" "$sandbox/sample"
mkdir -p "$sandbox/INSTALL" "$sandbox/sample"
cp tests/fixtures/command-interpreter "$sandbox/COMMAND.COM"
build/zu154-release sample "$sandbox/sample" >/dev/null
build/zu154-release pack build/zu154 "$sandbox/sample" "$sandbox/INSTALL/ZU-154.EXE" >/dev/null
(cd "$sandbox/sample" && zip -q -X -9 "$sandbox/INSTALL/ZU-154.ZIP" *)
build/zu154-release stamp "$sandbox/INSTALL/ZU-154.ZIP" >/dev/null
rm -rf "$sandbox/sample"
echo "Sandbox drive C: is $sandbox"
cd "$sandbox/INSTALL"
export DOS_DRIVES="C=$sandbox" COMSPEC='C:\COMMAND.COM' ZU_COMMAND_LOG="$sandbox/COMMAND.LOG"
exec ./ZU-154.EXE
