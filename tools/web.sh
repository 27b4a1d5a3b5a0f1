#!/usr/bin/env bash
# Builds build/web/: the page of web/ that boots FreeDOS in the v86 emulator and runs the
# DOS build of the installer there. It holds the page, v86's build from npm (the version
# web/package-lock.json pins, with one fix to its canvas text renderer),
# Debian's SeaBIOS and VGA BIOS, two gzipped disk images (the FreeDOS diskette starting
# the installer, and a FAT16 C: with the packed release and a stamped ZU-154.ZIP in
# C:\INSTALL) and the licences of all of it.
# With --serve it then serves build/web on 127.0.0.1 with Python's http.server and prints
# the address (PORT, default 8154). --build DIR takes the programs from the CMake build
# folder DIR, already built, and writes DIR/web (the browser test does so); without it the
# default preset is configured and built into build/.
set -eu
serve=0
build=
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --build) build=${2:?--build needs a folder}; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "tools/web.sh: unknown argument $1 (use --serve, --build DIR)" >&2; exit 2 ;;
  esac
  shift
done
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
if [ -z "$build" ]; then
  bash tools/setup.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target zu154-dos zu154-release >/dev/null
  build=build
fi
build=$(cd "$build" && pwd)
for tool in zu154-dos.exe zu154-release; do
  [ -e "$build/$tool" ] || { echo "tools/web.sh: $build/$tool is not built" >&2; exit 1; }
done
for needed in node npm zip gzip python3; do
  command -v "$needed" >/dev/null || { echo "tools/web.sh: $needed is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
seabios=/usr/share/seabios
for bios in bios.bin vgabios-stdvga.bin; do
  [ -e "$seabios/$bios" ] || { echo "tools/web.sh: $seabios/$bios is missing (Debian's seabios; tools/setup.sh installs it)" >&2; exit 1; }
done

# The npm packages, exactly as the lock file gives them; again only when the lock changed.
if [ ! -e web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

out=$build/web
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/web
mkdir -p "$stage/licences"

# The release as a user gets it: the DOS program packed with the sample files, and the
# release ZIP stamped with its integrity record.
mkdir "$work/sample" "$work/INSTALL"
"$build/zu154-release" sample "$work/sample" >/dev/null
"$build/zu154-release" pack "$build/zu154-dos.exe" "$work/sample" "$work/INSTALL/ZU-154.EXE" >/dev/null
(cd "$work/sample" && zip -q -X -9 "$work/INSTALL/ZU-154.ZIP" *)
"$build/zu154-release" stamp "$work/INSTALL/ZU-154.ZIP" >/dev/null

# The disk images, by the release tool: the FreeDOS diskette with an AUTOEXEC.BAT that
# starts the installer, and C: with the release in C:\INSTALL. 16 cylinders (8 MB) leave
# the installer's disk-space check room to spare with the release on the same disk (9 are
# the least it accepts).
mkdir "$work/a" "$work/c"
printf '@ECHO OFF\r\nC:\r\nCD \\INSTALL\r\nZU-154\r\n' > "$work/a/AUTOEXEC.BAT"
mv "$work/INSTALL" "$work/c/"
"$build/zu154-release" image floppy "$work/fda.img" "$work/a" --boot tools/freedos/freedos-boot-1440k.img >/dev/null
"$build/zu154-release" image hd "$work/hda.img" "$work/c" --cylinders 16 >/dev/null
gzip -9 -n -c "$work/fda.img" > "$stage/fda.img.gz"
gzip -9 -n -c "$work/hda.img" > "$stage/hda.img.gz"

# The emulator, its canvas text renderer mended (tools/web_patch_v86.mjs says how), and
# the BIOS.
node tools/web_patch_v86.mjs web/node_modules/v86/build/libv86.js "$stage/libv86.js"
cp web/node_modules/v86/build/v86.wasm "$stage/"
cp "$seabios/bios.bin" "$seabios/vgabios-stdvga.bin" "$stage/"

v86_version=$(node -p 'require("./web/node_modules/v86/package.json").version')
seabios_version=$(dpkg-query -W -f='${Version}' seabios 2>/dev/null || echo "as installed")
sed -e "s/@V86_VERSION@/$v86_version/g" -e "s/@SEABIOS_VERSION@/$seabios_version/g" web/index.html > "$stage/index.html"
cp web/page.js web/page.css "$stage/"
cp web/node_modules/v86/LICENSE "$stage/licences/v86-LICENSE.txt"
cp tools/freedos/COPYING.GPL-2 "$stage/licences/COPYING.GPL-2.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
cp /usr/share/doc/seabios/copyright "$stage/licences/seabios-copyright.txt"

rm -rf "$out"
mv "$stage" "$out"
echo "built $out ($(du -sb "$out" | cut -f1) bytes)"

if [ "$serve" = 1 ]; then
  port=${PORT:-8154}
  rm -rf "$work"
  echo "serving the page at http://127.0.0.1:$port/ (Ctrl-C stops it)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port"
fi
