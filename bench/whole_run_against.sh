#!/bin/sh
# Whole runs of the console program against another build of it,
# interleaved: the 20 000-point two-phase example (bench/data/nacl_mgo_20000,
# 10 cycles), each run on a fresh copy of its files, the two programs in
# turn so that both meet the same load.  Prints the median wall time of
# each and their ratio (other / this).
#
#   bench/whole_run_against.sh OTHER_KESTRANOC [THIS_KESTRANOC] [RUNS]
#
# The threads follow KESTRANO_THREADS as in any run.  The outputs of the
# two are compared once, the lines with the date and the times left out.
set -eu
other=$(realpath "$1")
this=$(realpath "${2:-build/default/bin/KestranoC}")
runs=${3:-21}
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall seconds of one run of program $1 in directory $2.
run() {
  rm -rf "$2"
  mkdir -p "$2"
  cp "$data"/nacl_mgo_20000.pcr "$data"/nacl_mgo_20000.dat "$2"/
  start=$(date +%s.%N)
  (cd "$2" && "$1" nacl_mgo_20000 nacl_mgo_20000 run >/dev/null 2>&1) || {
    echo "$1 failed" >&2
    exit 1
  }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

k=0
while [ $k -lt "$runs" ]; do
  run "$other" "$work/other" >>"$work/t_other"
  run "$this" "$work/this" >>"$work/t_this"
  k=$((k + 1))
done
for f in nacl_mgo_20000.prf nacl_mgo_20000.sum nacl_mgo_20000.out nacl_mgo_20000.pcr; do
  if ! diff -q -I 'Date:' -I 'Time' -I ' minutes' "$work/other/$f" "$work/this/$f" >/dev/null; then
    echo "outputs differ from the other build's: $f"
  fi
done
median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
a=$(median "$work/t_other")
b=$(median "$work/t_this")
echo "other $a s, this $b s, other/this $(echo "scale=2; $a / $b" | bc) (median of $runs, load $(cut -d' ' -f1 /proc/loadavg))"
