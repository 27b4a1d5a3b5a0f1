#!/usr/bin/env bash
# Prints the figures the build is held to: the stripped stub's size against its limit,
# the DOS stub's sizes and the stack and wall time of a DOSBox run, the size of the packed
# sample release, and the benchmarks' results when they are built.
# Uses the `default` preset's build in build/: configured and built when missing, and the
# measured programs brought up to date, so that no figure comes from a stale binary.
set -eu
cd "$(dirname "$0")/.."
build=build
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default
elif [ -f bench/CMakeLists.txt ] && [ ! -d "$build/bench" ]; then
  cmake --preset default >/dev/null  # configured before bench/ existed
fi
targets="zu154 zu154-dos zu154-dosbox zu154-release"
grep -q '^build benchmarks:' "$build/build.ninja" && targets="$targets benchmarks"
grep -q '^build terminal_run:' "$build/build.ninja" && targets="$targets terminal_run"
cmake --build --preset default --target $targets >/dev/null

stub=$(stat -c %s "$build/zu154")
echo "stub (stripped $build/zu154): $stub bytes"
# Its bytes by kind, from the copy the build keeps with its section headers; the rest is
# the ELF and program headers, the notes and the padding between segments.
size -A "$build/zu154-sections" | awk -v total="$stub" '
  $1 ~ /^\.(init|plt|plt\.got|plt\.sec|text|fini)$/ { code += $2 }
  $1 ~ /^\.(rodata|eh_frame|eh_frame_hdr)$/ { rodata += $2 }
  $1 ~ /^\.(interp|hash|gnu\.hash|dynsym|dynstr|gnu\.version.*|rela\..*|dynamic|got|got\.plt)$/ { dynamic += $2 }
  $1 ~ /^\.(data|init_array|fini_array)$/ { data += $2 }
  END {
    printf "  code %d, read-only data %d, dynamic-linking data %d, writable data %d, headers and padding %d\n",
      code, rodata, dynamic, data, total - code - rodata - dynamic - data
  }'
# The limit is the stub's room in the release file, as the installer's layout defines it.
limit=$(sed -n 's/^const int32_t kStubBytes = \([0-9]*\);.*/\1/p' src/container/release_container.h)
[ -n "$limit" ] || { echo "kStubBytes not found in src/container/release_container.h" >&2; exit 1; }
if [ "$stub" -le "$limit" ]; then echo "  limit $limit: within, $((limit - stub)) to spare"
else echo "  limit $limit: OVER by $((stub - limit))"; fi
ratio=$(awk "BEGIN { printf \"%.2f\", $stub / 36200 }")
if [ "$stub" -le 36200 ]; then echo "  goal 36200: met, $((36200 - stub)) below (ratio $ratio)"
else echo "  goal 36200: not met, $((stub - 36200)) above (ratio $ratio)"; fi
if [ "$stub" -le 33024 ]; then echo "  aim 33024: met, $((33024 - stub)) below"
else echo "  aim 33024: not met, $((stub - 33024)) above"; fi

# The real-mode DOS program: its MZ file, and how its 64 KB segment and the far segment
# are spent (section sizes from the linked ELF; the stack reserve from the linker script).
dos=$(stat -c %s "$build/zu154-dos.exe")
readelf_tool=$(command -v llvm-readelf-14 || command -v llvm-readelf)
nm_tool=$(command -v llvm-nm-14 || command -v llvm-nm)
size_of() {
  echo $((16#$("$readelf_tool" -S "$build/zu154-dos.elf" |
    awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 4) }')))
}
symbol() { echo $((16#$("$nm_tool" "$build/zu154-dos.elf" | awk -v name="$1" '$3 == name { print $1 }'))); }
echo "DOS stub ($build/zu154-dos.exe): $dos bytes, MZ file"
echo "  code $(size_of .text), read-only data $(size_of .rodata), data $(size_of .data)," \
  "zeroed data $(size_of .bss), far segment $(size_of .far)," \
  "stack reserve $((65536 - $(symbol __env_limit)))," \
  "environment room $(($(symbol __env_limit) - $(symbol CopiedEnvironment)))"
if [ "$dos" -le 33024 ]; then echo "  limit 33024: within, $((33024 - dos)) to spare"
else echo "  limit 33024: OVER by $((dos - 33024))"; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/zu154-release" sample "$work/sample" >/dev/null
"$build/zu154-release" pack "$build/zu154" "$work/sample" "$work/ZU-154.EXE" >/dev/null
(cd "$work/sample" && zip -q -X -9 "$work/ZU-154.ZIP" *)
"$build/zu154-release" stamp "$work/ZU-154.ZIP" >/dev/null

# The DOS release in DOSBox through a whole new installation with the integrity test (F10
# on the stamped ZIP): the bytes of the stack reserve the run wrote, and its wall time.
if command -v dosbox >/dev/null; then
  mkdir -p "$work/dosdrive/INSTALL" "$work/dosout"
  "$build/zu154-release" pack "$build/zu154-dos.exe" "$work/sample" "$work/dosdrive/INSTALL/ZU-154.EXE" >/dev/null
  cp "$work/ZU-154.ZIP" "$work/dosdrive/INSTALL/"
  { echo 'wait <Enter> wait "AGREE" <Enter> wait <F10> wait'; printf ' <Del>%.0s' $(seq 56)
    echo ' "C:\\QV" <F10>'; } >"$work/doskeys"
  start=$(date +%s.%N)
  if "$build/zu154-dosbox" --release "$work/dosdrive/INSTALL/ZU-154.EXE" --drive "C=$work/dosdrive" \
      --cd 'C:\INSTALL' --keys "$work/doskeys" --out "$work/dosout" >/dev/null; then
    seconds=$(awk -v from="$start" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f", to - from }')
    echo "  DOSBox run (new installation with the integrity test): stack $(cat "$work/dosout/dos-stack")" \
      "of the $((65536 - $(symbol __env_limit)))-byte reserve written, $seconds s wall time"
  else
    echo "  DOSBox run (new installation with the integrity test) ended with $?: not measured"
  fi
else
  echo "  DOSBox run not measured: dosbox is missing"
fi
# The DOS build on its own ground: DOSBox with a fixed cycle count (about one instruction
# a cycle: fixed 3000 is roughly a 386SX-16, fixed 10000 a 386DX-33), each figure timed
# by the machine's own clock, which KEYFEED reads from the BIOS tick count and the timer
# at each record it makes (zu154-dosbox's ZU_DOSBOX_TIMES), so that it counts the
# instructions the phase ran and not how busy this machine is; the wall-clock seconds
# beside it (when the record was seen in the result file) do depend on that. Each figure
# is the median of three rounds, each on a fresh drive. DOSBox's own start (from its
# start to the program's) is measured apart and left out of every figure.
#   start to the first screen: from the program's start to its first wait for a key (the
#     attract screen drawn);
#   integrity test: from F10 in the release-directory prompt to the next prompt's wait,
#     over a stamped ZIP of 1 MB (zip -0 of random bytes), in instructions a byte;
#   CONFIG.SYS: what a 64 KB CONFIG.SYS (that loads no serial driver) adds to the step
#     from the attract screen to the terms screen, in instructions a byte;
#   unpacking: from F10 in the install-directory prompt to the program's end (a new
#     installation into C:\QV), against COPYLOOP.EXE copying the same 20 files through a
#     16 KB buffer in the same DOSBox, from its start to its end.
if command -v dosbox >/dev/null; then
  cmake --build --preset default --target zu154-copyloop >/dev/null
  head -c 1000000 /dev/urandom >"$work/random.bin"
  (cd "$work" && zip -q -0 -X "$work/BIG.ZIP" random.bin)
  "$build/zu154-release" stamp "$work/BIG.ZIP" >/dev/null
  zip_bytes=$(stat -c %s "$work/BIG.ZIP")
  awk 'BEGIN { while (n < 65536) { line = sprintf("DEVICE=C:\\DOS\\DRIVER%02d.SYS /X\r\n", i++ % 100); printf "%s", line; n += length(line) } }' |
    head -c 65536 >"$work/CONFIG.SYS"
  { printf 'wait snap attract <Enter> wait snap terms "AGREE" <Enter> wait snap release_dir <F10> wait snap install_dir'
    printf ' <Del>%.0s' $(seq 56); printf ' "C:\\\\QV" wait snap unpack <F10>\n'; } >"$work/dostimed.keys"
  : >"$work/empty.keys"
  # One timed run: cycles, what to run (installer, installer-config, anchor), times file.
  dos_timed_run() {
    rm -rf "$work/timed"
    mkdir -p "$work/timed/C/INSTALL" "$work/timed/out"
    local comspec=
    case $2 in
      anchor)
        cp -r "$work/sample" "$work/timed/C/SAMPLE"
        cp "$build/COPYLOOP.EXE" "$work/timed/C/"
        ZU_DOSBOX_CYCLES="fixed $1" ZU_DOSBOX_TIMES="$3" "$build/zu154-dosbox" --release "$work/timed/C/COPYLOOP.EXE" \
          --drive "C=$work/timed/C" --keys "$work/empty.keys" --out "$work/timed/out" -- 'C:\SAMPLE' 'C:\COPY' >/dev/null &&
          cmp -s "$work/sample/QV.EXE" "$work/timed/C/COPY/QV.EXE"
        return ;;
      installer-config) cp "$work/CONFIG.SYS" "$work/timed/C/"; comspec='C:\COMMAND.COM' ;;
    esac
    cp "$work/dosdrive/INSTALL/ZU-154.EXE" "$work/timed/C/INSTALL/"
    cp "$work/BIG.ZIP" "$work/timed/C/INSTALL/ZU-154.ZIP"
    ZU_DOSBOX_COMSPEC="$comspec" ZU_DOSBOX_CYCLES="fixed $1" ZU_DOSBOX_TIMES="$3" "$build/zu154-dosbox" \
      --release "$work/timed/C/INSTALL/ZU-154.EXE" --drive "C=$work/timed/C" --cd 'C:\INSTALL' \
      --keys "$work/dostimed.keys" --out "$work/timed/out" >/dev/null &&
      cmp -s "$work/sample/QV.EXE" "$work/timed/C/QV/QV.EXE"
  }
  # A figure from a times file: kind and argument of a record, and its field (clock, wait,
  # start, seen).
  at() {  # file kind argument field
    awk -v kind="$2" -v argument="$3" -v field="$4" '
      BEGIN { column["clock"] = 3; column["wait"] = 4; column["start"] = 5; column["seen"] = 6 }
      $1 == kind && $2 == argument { print $(column[field]); exit }' "$1"
  }
  minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a - b }'; }
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  echo "DOS build in DOSBox (machine-clock seconds, median of 3 rounds; wall-clock seconds beside):"
  dos_ok=1
  for cycles in 3000 10000; do
    first=() integrity=() config=() unpack=() unpack_wall=() loop=() loop_wall=() dosbox_start=()
    for round in 1 2 3; do
      if ! dos_timed_run $cycles installer "$work/t.plain" || ! dos_timed_run $cycles installer-config "$work/t.config" ||
         ! dos_timed_run $cycles anchor "$work/t.anchor"; then
        dos_ok=0
        break 2
      fi
      first+=("$(minus "$(at "$work/t.plain" F 0 wait)" "$(at "$work/t.plain" F 0 start)")")
      integrity+=("$(minus "$(at "$work/t.plain" S 3 wait)" "$(at "$work/t.plain" S 2 clock)")")
      step_plain=$(minus "$(at "$work/t.plain" S 1 wait)" "$(at "$work/t.plain" S 0 clock)")
      step_config=$(minus "$(at "$work/t.config" S 1 wait)" "$(at "$work/t.config" S 0 clock)")
      config+=("$(minus "$step_config" "$step_plain")")
      unpack+=("$(minus "$(at "$work/t.plain" F 0 clock)" "$(at "$work/t.plain" S 4 clock)")")
      unpack_wall+=("$(minus "$(at "$work/t.plain" F 0 seen)" "$(at "$work/t.plain" S 4 seen)")")
      loop+=("$(minus "$(at "$work/t.anchor" F 0 clock)" "$(at "$work/t.anchor" F 0 start)")")
      loop_wall+=("$(minus "$(at "$work/t.anchor" F 0 seen)" "$(at "$work/t.anchor" B 0 seen)")")
      dosbox_start+=("$(at "$work/t.plain" B 0 seen)")
    done
    awk -v n="$cycles" -v first="$(median "${first[@]}")" -v integrity="$(median "${integrity[@]}")" \
        -v config="$(median "${config[@]}")" -v unpack="$(median "${unpack[@]}")" \
        -v unpack_wall="$(median "${unpack_wall[@]}")" -v loop="$(median "${loop[@]}")" \
        -v loop_wall="$(median "${loop_wall[@]}")" -v start="$(median "${dosbox_start[@]}")" \
        -v zip="$zip_bytes" 'function goal(met, text) { return n == 3000 ? sprintf("goal %s: %s", text, met ? "met" : "NOT MET") : "goals are set at fixed 3000" }
      BEGIN {
        per_ms = n * 1000
        printf "  cycles=fixed %d (DOSBox itself takes %.2f s wall from its start to the program'"'"'s, left out):\n", n, start
        printf "    start to the first screen: %.3f s, %.2f M instructions; %s\n", first, first * per_ms / 1e6,
          goal(first <= 0.25 && first * per_ms <= 750000, "<= 0.25 s and <= 0.75 M")
        printf "    integrity test of a stamped %d-byte ZIP: %.3f s, %.2f instructions a byte; %s\n", zip, integrity,
          integrity * per_ms / zip, goal(integrity * per_ms / zip <= 5, "<= 5 a byte")
        printf "    a 64 KB CONFIG.SYS read: +%.3f s, %.1f instructions a byte; %s\n", config, config * per_ms / 65536,
          goal(config * per_ms / 65536 <= 15, "<= 15 a byte")
        printf "    unpacking the 20 files: %.3f s (wall %.3f s); anchor COPYLOOP 16 KB loop %.3f s (wall %.3f s); ratio %.2f (wall %.2f); %s\n",
          unpack, unpack_wall, loop, loop_wall, unpack / loop, unpack_wall / loop_wall, goal(unpack / loop <= 1.3, "<= 1.3 x")
      }'
  done
  [ "$dos_ok" = 1 ] || echo "  a timed DOSBox run failed or left the wrong files: not measured"
  rm -rf "$work/timed"
fi
echo "packed sample release (ZU-154.EXE): $(stat -c %s "$work/ZU-154.EXE") bytes"
echo "stamped sample release ZIP (zip -9): $(stat -c %s "$work/ZU-154.ZIP") bytes"

# System calls of a whole new installation of the sample through the scripted console,
# against cp -r of the same 20 files (strace -c -f).
if command -v strace >/dev/null; then
  mkdir -p "$work/drive/INSTALL" "$work/out"
  cp "$work/ZU-154.EXE" "$work/drive/INSTALL/"
  { echo 'wait <Enter> wait "AGREE" <Enter> wait <Esc> wait'; printf ' <Del>%.0s' $(seq 56)
    echo ' "C:\\QV" <F10>'; } >"$work/keys"
  strace -c -f -o "$work/sim.calls" "$build/zu154-sim" --release "$work/drive/INSTALL/ZU-154.EXE" \
    --drive "C=$work/drive" --cd 'C:\INSTALL' --keys "$work/keys" --out "$work/out" >/dev/null || echo "  (the scripted installation ended with $?)"
  strace -c -f -o "$work/cp.calls" cp -r "$work/sample" "$work/drive/COPY"
  echo "system calls: installation of the sample $(awk '$NF == "total" {print $4}' "$work/sim.calls")," \
    "cp -r of its files $(awk '$NF == "total" {print $4}' "$work/cp.calls")"
else
  echo "system calls not counted: strace is missing"
fi

# What putting the files on the disk costs: each closed file and the installation folder
# are flushed (fsync) before the run says it is complete. The wall time the fsync calls
# took in a whole new installation of the sample (strace -T), against the wall time of the
# same installation run without strace, each the median of three runs, on the disk that
# holds $work.
if command -v strace >/dev/null; then
  install_once() {  # folder -> a fresh drive holding the release, installed into C:\QV
    rm -rf "$1" && mkdir -p "$1/INSTALL" "$1.out" && cp "$work/ZU-154.EXE" "$1/INSTALL/"
  }
  flush_ms=() whole_ms=() flush_calls=0
  for round in 1 2 3; do
    install_once "$work/flush"
    strace -f -T -qq -e trace=fsync -o "$work/fsync.trace" "$build/zu154-sim" --release "$work/flush/INSTALL/ZU-154.EXE" \
      --drive "C=$work/flush" --cd 'C:\INSTALL' --keys "$work/keys" --out "$work/flush.out" >/dev/null || true
    flush_calls=$(grep -c 'fsync(' "$work/fsync.trace")
    flush_ms+=("$(awk -F'<' '/fsync\(/ { sub(/>.*/, "", $NF); total += $NF } END { printf "%.2f", total * 1000 }' "$work/fsync.trace")")
    install_once "$work/flush"
    start=$(date +%s.%N)
    "$build/zu154-sim" --release "$work/flush/INSTALL/ZU-154.EXE" --drive "C=$work/flush" --cd 'C:\INSTALL' \
      --keys "$work/keys" --out "$work/flush.out" >/dev/null || true
    whole_ms+=("$(awk -v from="$start" -v to="$(date +%s.%N)" 'BEGIN { printf "%.2f", (to - from) * 1000 }')")
  done
  median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
  echo "flushing to the disk (fsync) in a new installation of the sample: $flush_calls calls," \
    "$(median "${flush_ms[@]}") ms; the whole installation $(median "${whole_ms[@]}") ms (medians of 3, $(df --output=fstype "$work" | tail -n 1))"
  rm -rf "$work/flush" "$work/flush.out"
fi

# An upgrade over an installation that holds N files of the old version families
# (QV01nnnn.1nn, every one matched by a pattern the upgrade deletes by), through the
# scripted console, against find -delete of the same files: the median of three rounds
# each. The cost of the deletes is the upgrade less one over no such files; it must grow
# as N does (per file at 20,000 at most twice what it is at 1,000), and the whole upgrade
# over 20,000 files take at most 3 times find -delete of them.
seconds_of() {  # command...: the wall seconds it took; fails as it does
  local from status=0; from=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || status=$?
  awk -v from="$from" -v to="$(date +%s.%N)" 'BEGIN { printf "%.4f", to - from }'
  return $status
}
median_of_3() {  # command...: the median of its seconds over three rounds; fails as any fails
  local values=() value
  for round in 1 2 3; do value=$("$@") || return 1; values+=("$value"); done
  printf '%s\n' "${values[@]}" | sort -g | sed -n 2p
}
old_files() {  # folder count
  mkdir -p "$1"
  (cd "$1" && awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "QV01%04d.1%02d\n", i % 10000, int(i / 10000) }' | xargs -r touch)
}
upgrade_over() {  # count: the seconds of one upgrade over that many old files, which must all go
  rm -rf "$work/up"
  mkdir -p "$work/up/INSTALL" "$work/up/out"
  cp "$work/ZU-154.EXE" "$work/up/INSTALL/"
  old_files "$work/up/QV" "$1"
  echo old >"$work/up/QV/QV.EXE"
  sync -f "$work/up"
  seconds_of "$build/zu154-sim" --release "$work/up/INSTALL/ZU-154.EXE" --drive "C=$work/up" \
    --cd 'C:\INSTALL' --keys "$work/upkeys" --out "$work/up/out" &&
    [ -z "$(find "$work/up/QV" -name 'QV01?*.1*')" ]
}
find_delete_of() {  # count: the seconds of find -delete of that many old files
  rm -rf "$work/fd"
  old_files "$work/fd" "$1"
  sync -f "$work/fd"
  seconds_of find "$work/fd" -name 'QV01*.1*' -delete
}
{ echo 'wait <Enter> wait "AGREE" <Enter> wait <Esc> wait'; printf ' <Del>%.0s' $(seq 56)
  echo ' "C:\\QV" <F10>'; } >"$work/upkeys"
echo "upgrade over N old-version files (scripted console, median of 3) against find -delete of them:"
if base=$(median_of_3 upgrade_over 0); then
  echo "  upgrade over none: $base s"
  first_per_file=
  for count in 1000 2000 5000 10000 20000; do
    if ! upgrade=$(median_of_3 upgrade_over $count); then
      echo "  the upgrade over $count files failed or left some: not measured"
      break
    fi
    anchor=$(median_of_3 find_delete_of $count)
    per_file=$(awk -v u="$upgrade" -v b="$base" -v n="$count" 'BEGIN { printf "%.2f", (u - b) / n * 1e6 }')
    [ -n "$first_per_file" ] || first_per_file=$per_file
    awk -v n="$count" -v u="$upgrade" -v a="$anchor" -v p="$per_file" -v f="$first_per_file" 'BEGIN {
      printf "  %6d files: upgrade %.3f s, find -delete %.3f s, ratio %.2f; the deletes %.1f us a file, %.2f x the figure at 1,000\n",
        n, u, a, u / a, p, p / f }'
    if [ "$count" = 20000 ]; then
      awk -v u="$upgrade" -v a="$anchor" -v p="$per_file" -v f="$first_per_file" 'BEGIN {
        printf "  goals: 20,000 within 3 x find -delete: %s (ratio %.2f); linear, a file at 20,000 <= 2 x at 1,000: %s (%.2f)\n",
          u <= 3 * a ? "met" : "NOT MET", u / a, p <= 2 * f ? "met" : "NOT MET", p / f }'
    fi
  done
else
  echo "  the upgrade over no old files failed: not measured"
fi
rm -rf "$work/up" "$work/fd"

# Peak memory of the release tool on a 1 GB file (sparse: its holes read as zeros) that
# ends in a record, so that verify checksums all of it: list reads its first part, stamp
# its tail, verify streams through it in blocks, so each stays at a few MB.
big="$work/BIG.ZIP"
truncate -s 1G "$big"
printf 'ZU15400002%060d' 0 >>"$big"
if [ -x /usr/bin/time ]; then
  for command in list stamp verify; do
    /usr/bin/time -f %M -o "$work/rss" "$build/zu154-release" "$command" "$big" >/dev/null 2>&1 || true
    echo "zu154-release $command on 1 GB: peak RSS $(tail -n 1 "$work/rss") KB"
  done
else
  echo "peak RSS of zu154-release not measured: /usr/bin/time is missing"
fi
rm -f "$big"

# The real program in a pseudo-terminal through a scripted new installation: the bytes it
# sends the terminal, and its wake-ups in 5 s at a prompt, each against its goal (at most).
if [ -x "$build/bench/terminal_run" ]; then
  "$build/bench/terminal_run" "$work/ZU-154.EXE" "$work" | while read -r figure value; do
    case $figure in
      terminal_bytes) label="terminal bytes of a scripted installation" goal=10000 ;;
      wakeups_5s) label="wake-ups in 5 s waiting at a prompt" goal=5 ;;
      *) continue ;;
    esac
    echo "$label: $value (goal $goal, ratio $(awk "BEGIN { printf \"%.2f\", $value / $goal }"))"
  done
fi

# The benchmarks, each also writing its results as JSON for the summary below.
found=0
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  found=1
  echo
  echo "== $program"
  "$program" --benchmark_out="$work/$(basename "$program").json" --benchmark_out_format=json "$@"
done
if [ "$found" = 0 ]; then
  echo
  echo "benchmarks not built: Google Benchmark was not found (find_package(benchmark))"
  exit 0
fi

# A counter of a benchmark from its JSON: the run whose name matches the pattern, the
# aggregate over its repetitions (median, cv), or "-" for a benchmark without repetitions.
counter() {  # file pattern aggregate counter
  [ -f "$1" ] || return 0
  awk -v run="$2" -v aggregate="$3" -v key="\"$4\":" '
    $1 == "\"name\":" { name = ""; kind = "-" }
    $1 == "\"run_name\":" { name = $2; gsub(/[",]/, "", name) }
    $1 == "\"aggregate_name\":" { kind = $2; gsub(/[",]/, "", kind) }
    $1 == key && name ~ run && kind == aggregate { value = $2; gsub(/,/, "", value); print value + 0; exit }' "$1"
}
# A figure against its goal (at-least or at-most): whether it is met, and the ratio of the
# figure to the goal.
against() {  # value goal at-least|at-most
  awk -v value="$1" -v goal="$2" -v way="$3" 'BEGIN {
    met = way == "at-least" ? value >= goal : value <= goal
    printf "goal %s %s: %s, ratio to the goal %.2f\n", way == "at-least" ? ">=" : "<=", goal, met ? "met" : "NOT MET", value / goal }'
}
# The spread of a figure over the repetitions, as a percentage of its mean.
spread() { awk -v cv="$1" 'BEGIN { printf "%.0f%%", cv * 100 }'; }

# The figures the benchmarks are held to: medians over repeated runs, each beside the
# anchor timed in the same iterations (a busy machine slows both), with the spread over
# the repetitions. Each function gives a counter of one benchmark: its median, or another
# aggregate named as a second word.
checksum_run() { counter "$work/bench_integrity.json" '^BM_ChecksumRunAgainstCrc32' "${2:-median}" "$1"; }
tool_verify() { counter "$work/bench_integrity.json" '^BM_ReleaseToolVerifyRate' "${2:-median}" "$1"; }
verify_unzip() { counter "$work/bench_integrity.json" '^BM_VerifyAgainstUnzipTest' "${2:-median}" "$1"; }
unpacking() { counter "$work/bench_unpack.json" '^BM_UnpackRelease/18/' "${2:-median}" "$1"; }
echo
echo "== figures against their goals (medians; spread = variation over the repetitions)"
run=$(checksum_run run_MB_per_s)
if [ -n "$run" ]; then
  printf "stub's checksum run, 1 MB in this process: %.0f MB/s (spread %s); anchor zlib crc32 %.0f MB/s, %.2f x the run's speed\n" \
    "$run" "$(spread "$(checksum_run run_MB_per_s cv)")" "$(checksum_run crc32_MB_per_s)" "$(checksum_run run_over_crc32)"
  echo "  $(against "$run" 250 at-least)"
fi
verify=$(tool_verify verify_MB_per_s)
if [ -n "$verify" ]; then
  processor=$(tool_verify verify_processor_MB_per_s)
  printf "release tool's verify of a 67 MB file, the whole command: %.0f MB/s (spread %s), %.1f ms of it the tool's start; anchor crc32 reading the same file in one process %.0f MB/s, %.2f x verify's speed\n" \
    "$verify" "$(spread "$(tool_verify verify_MB_per_s cv)")" "$(tool_verify tool_start_ms)" "$(tool_verify crc32_read_MB_per_s)" \
    "$(tool_verify verify_over_crc32_read)"
  echo "  $(against "$verify" 1000 at-least)"
  printf "  by the processor time each used (no waits for a processor that other work holds): verify %.0f MB/s, anchor %.0f MB/s: %s\n" \
    "$processor" "$(tool_verify crc32_read_processor_MB_per_s)" "$(against "$processor" 1000 at-least)"
fi
ratio=$(verify_unzip verify_over_unzip_t)
if [ -n "$ratio" ]; then
  printf "verify of a stamped 1 MB ZIP: %.1f ms; anchor unzip -t of the same ZIP %.1f ms; ratio %.2f (spread %s)\n" \
    "$(verify_unzip verify_ms)" "$(verify_unzip unzip_t_ms)" "$ratio" "$(spread "$(verify_unzip verify_over_unzip_t cv)")"
  echo "  $(against "$ratio" 0.8 at-most)"
fi
ratio=$(unpacking ratio)
if [ -n "$ratio" ]; then
  printf "unpacking a 36 MB release: %.1f ms; anchor cp -r of the same files %.1f ms, %.1f ms of it cp's start; ratio %.2f (spread %s)\n" \
    "$(unpacking unpack_ms)" "$(unpacking cp_r_ms)" "$(unpacking cp_start_ms)" "$ratio" "$(spread "$(unpacking ratio cv)")"
  echo "  $(against "$ratio" 1.3 at-most)"
  net=$(unpacking ratio_net)
  printf "  against cp's copying less its start: ratio %.2f: %s\n" "$net" "$(against "$net" 1.3 at-most)"
fi
