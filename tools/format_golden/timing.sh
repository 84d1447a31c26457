#!/bin/sh
# Builds and runs the gfortran timing program (figures quoted in
# bench/bench_format_io.cpp).
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O2 -o "$work/timing" "$here/timing.f90"
"$work/timing"
