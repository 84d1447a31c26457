#!/bin/sh
# The outputs of a long whole run are the same on every number of threads:
# the two-phase example of bench/data/nacl_mgo_20000 drawn out to 500 000
# points (2theta 10 - 109.9998 by 0.0002 degrees, the counts interpolated
# between its points), 10 cycles, run by the console program with 1, 2, 4
# and 8 threads (KESTRANO_THREADS), and by another build of it on 1 thread
# when one is given.  The profile file, summary, listing, control file and
# scene files of every run are compared with those of the first, the lines
# with the date and the times left out.  Prints each run's wall time and
# every file that differs; exits 1 when one does.
#
#   bench/whole_run_threads_same.sh [THIS_KESTRANOC] [OTHER_KESTRANOC]
set -eu
this=$(realpath "${1:-build/default/bin/KestranoC}")
other=${2:+$(realpath "$2")}
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/start"
awk 'NR > 2 { for (k = 1; k <= NF; ++k) v[n++] = $k }
     END {
       print "NaCl and MgO, 500000 points interpolated from 20000"
       print "10.0000 0.0002 109.9998"
       for (i = 0; i < 500000; ++i) {
         j = int(i / 25); f = i / 25 - j; b = j + 1 < n ? v[j + 1] : v[j]
         printf "%d%s", int(v[j] + (b - v[j]) * f + 0.5), i % 10 == 9 ? "\n" : " "
       }
     }' "$data/nacl_mgo_20000.dat" >"$work/start/long.dat"
sed -e 's/0\.005000   109\.9950/0.000200   109.9998/' -e 's/nacl_mgo_20000/long/g' \
  "$data/nacl_mgo_20000.pcr" >"$work/start/long.pcr"
printf 'MaxPOINT = 600000 !\nMaxREFLX = 20000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n' \
  >"$work/start/kestrano.dim"

# Program $1 on $2 threads in directory $3.
run() {
  mkdir "$3"
  cp "$work"/start/* "$3"/
  start=$(date +%s.%N)
  (cd "$3" && KESTRANO_THREADS=$2 "$1" long long run >/dev/null 2>&1) || {
    echo "$1 on $2 threads failed" >&2
    exit 1
  }
  echo "$(basename "$3"): $(echo "$(date +%s.%N) - $start" | bc) s"
}

for t in 1 2 4 8; do run "$this" "$t" "$work/threads_$t"; done
dirs="threads_2 threads_4 threads_8"
if [ -n "$other" ]; then
  run "$other" 1 "$work/other_1"
  dirs="$dirs other_1"
fi
status=0
for d in $dirs; do
  for f in long.prf long.sum long.out long.pcr long1.vtl long2.vtl; do
    if ! diff -q -I 'Date:' -I 'Time' -I ' minutes' "$work/threads_1/$f" "$work/$d/$f" >/dev/null; then
      echo "$d: $f differs from threads_1's"
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "the outputs of every run are the same"
exit $status
