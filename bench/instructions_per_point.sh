#!/bin/sh
# Instructions per point and cycle of the refinement cycles.
#
# Callgrind counts the instructions executed inside the cycle loop
# (Least_Squares::Lsq_Cycles) in the 20 000- and the 100 000-point cases of
# bench_refinement_run (the two-phase example, 10 cycles, one thread); the
# difference of the two counts per run, divided by the 80 000 points between
# them and the 10 cycles, leaves out what does not grow with the points.
#
#   bench/instructions_per_point.sh [path of bench_refinement_run]
#
# Needs valgrind (apt-get install -y valgrind).  Takes a few minutes.
set -eu
bench=${1:-build/default/bin/bench_refinement_run}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Valgrind reads no compressed debug sections (the default build links
# with them): it counts a copy without.
if objcopy --decompress-debug-sections "$bench" "$work/bench" 2>/dev/null; then
  bench=$work/bench
fi

# The instructions of one run of the cycles with $1 points.
count() {
  points=$1
  KESTRANO_THREADS=1 valgrind --tool=callgrind --callgrind-out-file="$work/cg.$points" \
    --toggle-collect='Least_Squares::Lsq_Cycles(int&, int&, Run_Services::Run_Observer&*' \
    "$bench" --benchmark_filter="^Cycles/points:$points/threads:1/" \
    --benchmark_format=csv >"$work/out.$points" 2>"$work/err.$points" || {
    cat "$work/err.$points" >&2
    exit 1
  }
  runs=$(awk -F, '/^"Cycles\/points/ {print $2}' "$work/out.$points")
  total=$(awk '/^(summary|totals):/ {print $2; exit}' "$work/cg.$points")
  echo "$total $runs"
}

set -- $(count 20000)
small=$1 small_runs=$2
set -- $(count 100000)
large=$1 large_runs=$2
awk -v a="$small" -v ra="$small_runs" -v b="$large" -v rb="$large_runs" 'BEGIN {
  per_run_a = a / ra; per_run_b = b / rb
  printf "20000 points: %.0f instructions per run (%d runs)\n", per_run_a, ra
  printf "100000 points: %.0f instructions per run (%d runs)\n", per_run_b, rb
  printf "instructions per point per cycle: %.0f\n", (per_run_b - per_run_a) / 80000 / 10
}'
