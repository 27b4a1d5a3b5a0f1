#!/usr/bin/env bash
# Writes bootable disk images of the DOS build for PC emulators and virtual machines into
# build/images (or the folder given):
#   zu154-floppy.img  the FreeDOS boot diskette (tools/freedos) whose AUTOEXEC.BAT goes to
#                     C:\INSTALL and starts ZU-154
#   zu154-disk.img    a 64 MB hard disk (16 heads, 63 sectors, one FAT16 partition) holding
#                     C:\INSTALL\ZU-154.EXE, the release packed from build/zu154-dos.exe and
#                     the sample, and a stamped ZU-154.ZIP of the sample beside it
# with the FreeDOS licence (COPYING.GPL-2) and where its sources are (FREEDOS-SOURCES.TXT)
# beside them. Builds what it needs first; with ZU_BUILD_DIR set it takes the tools built
# there as they are. Each image replaces the one before only when it is whole.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m -- "${1:-$repo/build/images}")
build=${ZU_BUILD_DIR:-}
if [ -z "$build" ]; then
  build=$repo/build
  log=$(cd "$repo" && cmake --preset default 2>&1 && cmake --build --preset default --target zu154-dos zu154-release 2>&1) || {
    printf '%s\n' "$log" >&2
    echo "tools/freedos-images.sh: the build failed (its output is above)" >&2
    exit 1
  }
fi
tool=$build/zu154-release
for needed in "$tool" "$build/zu154-dos.exe"; do
  [ -f "$needed" ] || { echo "tools/freedos-images.sh: $needed is missing; build the default preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sample" "$work/c/INSTALL" "$work/boot" "$out"
"$tool" sample "$work/sample" >/dev/null
"$tool" pack "$build/zu154-dos.exe" "$work/sample" "$work/c/INSTALL/ZU-154.EXE" >/dev/null
(cd "$work/sample" && zip -q -X -9 "$work/c/INSTALL/ZU-154.ZIP" *)
"$tool" stamp "$work/c/INSTALL/ZU-154.ZIP" >/dev/null
printf '@ECHO OFF\r\nC:\r\nCD \\INSTALL\r\nZU-154\r\n' > "$work/boot/AUTOEXEC.BAT"
"$tool" image floppy "$out/zu154-floppy.img" "$work/boot" --boot "$repo/tools/freedos/freedos-boot-1440k.img"
"$tool" image hd "$out/zu154-disk.img" "$work/c"
cp "$repo/tools/freedos/COPYING.GPL-2" "$out/COPYING.GPL-2"
cat > "$out/FREEDOS-SOURCES.TXT" <<'EOF'
zu154-floppy.img is the 1.44 MB FreeDOS boot diskette of the FreeDOS Boot Disks project
(github.com/codercowboy/freedosbootdisks) with an AUTOEXEC.BAT that starts the installer
from C:\INSTALL. It holds the FreeDOS kernel (KERNEL.SYS, build 2040) and FreeCOM 0.82 pl 3
(COMMAND.COM), free software under the GNU General Public License, version 2 or later;
COPYING.GPL-2 beside this file is that licence. Their sources are published by the FreeDOS
project: the kernel at https://github.com/FDOS/kernel and FreeCOM at
https://github.com/FDOS/freecom (and on ibiblio.org under /pub/micro/pc-stuff/freedos).
EOF
echo "wrote $out/zu154-floppy.img and $out/zu154-disk.img"
