#!/usr/bin/env bash
# Refuses any instruction above the 80386 in the real-mode program's code: it must run
# on a 386, and DOSBox hangs on some of them (CMOV) instead of faulting.
# Usage: stub_instructions_test.sh OBJDUMP PROGRAM.elf
set -u
objdump=$1
program=$2
# Mnemonics the 486, the Pentium and later processors added; any MMX or SSE register;
# the long NOP (0F 1F) that the P6 added.
forbidden='^(cmov|fcmov|bswap|cmpxchg|xadd|invd|wbinvd|invlpg|cpuid|rdtsc|rdmsr|wrmsr|rdpmc|rsm|ud2|sysenter|sysexit|syscall|sysret|fcomi|fucomi|movbe|popcnt|lzcnt|tzcnt|prefetch|lfence|mfence|sfence|emms|nopl|nopw)'
listing=$("$objdump" -d --no-show-raw-insn --triple=i386-unknown-none-code16 "$program") || exit 1
[ -n "$(grep -E '^ +[0-9a-f]+:' <<<"$listing" | head -n 1)" ] || { echo "no code disassembled in $program"; exit 1; }
found=$(grep -E '^ +[0-9a-f]+:' <<<"$listing" |
  awk -v re="$forbidden" '{ m = $2; if (m ~ re || $0 ~ /%(x|y)?mm[0-9]/) print }')
if [ -n "$found" ]; then
  echo "instructions above the 80386 in $program:"
  echo "$found"
  exit 1
fi
echo "every instruction of $program runs on an 80386"
