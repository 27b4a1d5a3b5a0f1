#!/usr/bin/env bash
# Builds the installer, makes the sample release, packs ZU-154.EXE into a sandbox drive
# and starts it there in this terminal. The sandbox folder (build/sandbox, or SANDBOX) is
# drive C: of the run; a stand-in command interpreter at C:\COMMAND.COM serves the
# upgrade's export and backup. With ZU_DEMO_KEEP=1 an earlier installation in the sandbox
# stays, and so does the state file C:\INSTALL\QVARLIN.INS, so a second run upgrades and
# offers the directories of the first.
# The demo clears only a sandbox it made itself (it leaves a marker file in it): a folder
# that is not empty and has no marker is refused, and nothing in it is touched.
# With --dos the release is packed from the real-mode DOS program and runs in DOSBox, in
# a window, with the sandbox as its drive C: (COMSPEC stays DOSBox's own shell there, and
# our PKZIP.EXE in C:\TOOLS is on its PATH for an upgrade's backup).
# Without a display (no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER) --dos is refused at
# once: DOSBox would fall back to text art in this terminal and never end.
set -eu
dos=0
if [ "${1:-}" = --dos ]; then dos=1; shift; fi
if [ "$dos" = 1 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  echo "tools/demo.sh: --dos opens a DOSBox window, and there is no display here (DISPLAY is not set);" \
       "build/zu154-dosbox runs the DOS release headless (see \"On DOS itself\" in README.md)" >&2
  exit 1
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
sandbox=$(realpath -m -- "${SANDBOX:-$repo/build/sandbox}")
marker="$sandbox/.zu154-demo-sandbox"
if [ -e "$sandbox" ] && [ ! -d "$sandbox" ]; then
  echo "tools/demo.sh: SANDBOX $sandbox is not a folder" >&2
  exit 1
fi
if [ -d "$sandbox" ] && [ ! -e "$marker" ] && [ -n "$(ls -A -- "$sandbox")" ]; then
  echo "tools/demo.sh: $sandbox is not empty and is not a sandbox the demo made;" \
       "it is left alone (remove it yourself, or set SANDBOX to a new or empty folder)" >&2
  exit 1
fi
cd "$repo"
bash tools/setup.sh
# Quiet while it works; a failing configuration or build shows its whole output (ninja
# writes the compiler's errors on standard output).
quietly() {
  local log
  if ! log=$("$@" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "tools/demo.sh: $* failed (its output is above)" >&2
    exit 1
  fi
}
quietly cmake --preset default
quietly cmake --build --preset default --target zu154 zu154-dos zu154-release zu154-pkzip
stub=build/zu154
[ "$dos" = 0 ] || stub=build/zu154-dos.exe
mkdir -p "$sandbox"
[ "${ZU_DEMO_KEEP:-}" = 1 ] || find "$sandbox" -mindepth 1 -delete
mkdir -p "$sandbox/INSTALL"
echo "a sandbox drive made by tools/demo.sh, which may clear this folder" > "$marker"
rm -rf "$sandbox/sample" "$sandbox/INSTALL/ZU-154.EXE" "$sandbox/INSTALL/ZU-154.ZIP"
mkdir "$sandbox/sample"
cp tests/fixtures/command-interpreter "$sandbox/COMMAND.COM"
build/zu154-release sample "$sandbox/sample" >/dev/null
build/zu154-release pack "$stub" "$sandbox/sample" "$sandbox/INSTALL/ZU-154.EXE" >/dev/null
(cd "$sandbox/sample" && zip -q -X -9 "$sandbox/INSTALL/ZU-154.ZIP" *)
build/zu154-release stamp "$sandbox/INSTALL/ZU-154.ZIP" >/dev/null
rm -rf "$sandbox/sample"
echo "Sandbox drive C: is $sandbox"
if [ "$dos" = 1 ]; then
  mkdir -p "$sandbox/TOOLS"
  cp build/PKZIP.EXE "$sandbox/TOOLS/"
  exec dosbox -c "mount c \"$sandbox\"" -c "set PATH=Z:\\;C:\\TOOLS" -c "c:" -c "cd \\INSTALL" -c "ZU-154.EXE"
fi
cd "$sandbox/INSTALL"
export DOS_DRIVES="C=$sandbox" COMSPEC='C:\COMMAND.COM' ZU_COMMAND_LOG="$sandbox/COMMAND.LOG"
exec ./ZU-154.EXE
