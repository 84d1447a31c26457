#!/bin/sh
# Regenerates the golden files of the formatted I/O tests with gfortran's
# run-time (gfortran 12): builds the case programs, runs them, and puts
# format_golden.txt and format_golden_read.txt beside the tests.
set -e
here=$(cd "$(dirname "$0")" && pwd)
data="$here/../../library/text_math/tests/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/gen_cases.py" "$work"
for p in write_golden read_golden; do
  gfortran -O0 -ffree-line-length-none -o "$work/$p" "$work/$p.f90"
  (cd "$work" && "./$p")
done
cp "$work/format_golden.txt" "$work/format_golden_read.txt" "$data/"
echo "golden files written to $data"
