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
import os
import sys

import numpy as np
from scipy.spatial import ConvexHull

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vistrelle_median_timing import write_median  # noqa: E402


def main():
    path, repeats, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sets = [np.array([float(v) for v in l.split()]).reshape(-1, 3)
            for l in open(path) if l.strip()]

    def run():
        return sum(len(ConvexHull(p).simplices) for p in sets)

    write_median(run, repeats, output)

if __name__ == "__main__":
    main()
