#!/usr/bin/env bash
# The names the tests print are short and stable: no test name in `ctest -N` over 120 columns
# (the name alone: the "Test #N:" before it widens with the number of tests),
# and no parameter that --gtest_list_tests shows as a memory dump (a parameter type without
# a PrintTo), which would change with every build. Arguments: the build folder and the
# folder of the test programs.
set -u
build=$1
programs=$2
status=0
long=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | awk 'length > 120')
if [ -n "$long" ]; then
  echo "test names over 120 columns:"
  echo "$long"
  status=1
fi
dumps=$(for program in "$programs"/*_test; do
  "$program" --gtest_list_tests | sed "s|^|${program##*/}: |"
done | grep -e '-byte object <')
if [ -n "$dumps" ]; then
  echo "parameters shown as memory dumps:"
  echo "$dumps"
  status=1
fi
exit $status
