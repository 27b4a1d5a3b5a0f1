#!/usr/bin/env bash
# Installs the build and test tools the project needs, when the machine lacks them (as
# root, or through sudo for any other user).
set -eu
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
# libFuzzer's runtime (and the sanitizers' for clang) for the fuzz preset.
[ -e "$(clang++ -print-resource-dir 2>/dev/null)/lib/linux/libclang_rt.fuzzer-x86_64.a" ] || need+=(libclang-rt-dev)
# The real-mode DOS build: lld and the LLVM binary tools beside clang; DOSBox to run it.
command -v ld.lld-14 >/dev/null || command -v ld.lld >/dev/null || need+=(lld)
command -v llvm-objcopy-14 >/dev/null || command -v llvm-objcopy >/dev/null || need+=(llvm)
command -v dosbox >/dev/null || need+=(dosbox)
command -v tmux >/dev/null || need+=(tmux)
# The DOS build on FreeDOS: QEMU runs it, mtools reads the FAT images back in the tests,
# SeaBIOS is the BIOS the web page's emulator boots.
command -v qemu-system-i386 >/dev/null || need+=(qemu-system-x86)
command -v mdir >/dev/null || need+=(mtools)
# fsck.fat checks the disk images the release tool writes.
command -v fsck.fat >/dev/null || [ -x /usr/sbin/fsck.fat ] || need+=(dosfstools)
[ -e /usr/share/seabios/bios.bin ] && [ -e /usr/share/seabios/vgabios-stdvga.bin ] || need+=(seabios)
# The web page: node and npm build it, headless Chromium tests it.
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
command -v chromium >/dev/null || need+=(chromium)
# Python's http.server serves the page (tools/web.sh --serve, the browser test).
command -v python3 >/dev/null || need+=(python3)
# strace: the tests that kill a command at a chosen write, and measure.sh's system calls.
command -v strace >/dev/null || need+=(strace)
command -v zip >/dev/null || need+=(zip)
command -v unzip >/dev/null || need+=(unzip)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# zlib's crc32, the floor bench_integrity holds the checksum run against.
[ -e /usr/include/zlib.h ] || need+=(zlib1g-dev)
if [ ${#need[@]} -gt 0 ]; then
  # Installing takes root: a user who is not goes through sudo, which asks for a password.
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "tools/setup.sh: installing needs root or sudo; as root: apt-get install ${need[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "installing from Debian's packages${as_root:+ through sudo}: ${need[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
