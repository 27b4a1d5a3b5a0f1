#!/usr/bin/env bash
# The real-mode program must stay within the 33,024 bytes the original program part took.
# Usage: stub_size_test.sh PROGRAM.exe
set -u
limit=33024
size=$(stat -c %s "$1") || exit 1
if [ "$size" -gt "$limit" ]; then
  echo "$1: $size bytes, over the limit of $limit by $((size - limit))"
  exit 1
fi
echo "$1: $size bytes, within $limit"
