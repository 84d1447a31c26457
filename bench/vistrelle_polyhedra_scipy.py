#!/usr/bin/python3
"""Times the reference of bench_vistrelle_polyhedra in the same run.

Usage: vistrelle_polyhedra_scipy.py INPUT REPEATS OUTPUT
INPUT holds one corner set per line: the x y z of each corner (Cartesian,
A) one after another.  scipy.spatial.ConvexHull is built on every set.
OUTPUT receives "SECONDS COUNT SUM CPU_SECONDS" (bench/numpy_reference.h):
the median time of one pass over all sets over REPEATS passes (Python's
start-up and the reading of the input not included), the number of hull
triangles, that number again as the sum to compare, and the median
processor time.
"""
import statistics
import sys
import time

import numpy as np
from scipy.spatial import ConvexHull


def main():
    path, repeats, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sets = [np.array([float(v) for v in l.split()]).reshape(-1, 3)
            for l in open(path) if l.strip()]

    def run():
        return sum(len(ConvexHull(p).simplices) for p in sets)

    times, cpu, count = [], [], 0
    for _ in range(repeats):
        t, c = time.perf_counter(), time.process_time()
        count = run()
        times.append(time.perf_counter() - t)
        cpu.append(time.process_time() - c)
    with open(output, "w") as f:
        f.write("%.9f %d %d %.9f\n" % (statistics.median(times), count, count,
                                       statistics.median(cpu)))


if __name__ == "__main__":
    main()
