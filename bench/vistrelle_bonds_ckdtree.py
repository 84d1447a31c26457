#!/usr/bin/python3
"""Times the reference of bench_vistrelle's bond search in the same run.

Usage: vistrelle_bonds_ckdtree.py INPUT REPEATS OUTPUT
INPUT holds "cell a b c alpha beta gamma", "range dmin dmax" and one
"x y z" line per site (fractional).  scipy.spatial.cKDTree holds the sites
at the 27 translations -1, 0, 1 (Cartesian, a along x, b in the x-y plane);
every site is paired with the images within dmax (query_ball_point), pairs
closer than dmin or than 0.01 A dropped.  OUTPUT receives "SECONDS COUNT
SUM CPU_SECONDS" (bench/numpy_reference.h): the median time of one search
over REPEATS runs (the tree's building included; Python's start-up and the
reading of the input not), the number of (site, image) pairs, each
unordered pair of sites once, that number again as the sum to compare, and
the median processor time.
"""
import itertools
import math
import os
import sys

import numpy as np
from scipy.spatial import cKDTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vistrelle_median_timing import write_median  # noqa: E402


def orth(cell):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(t)) for t in cell[3:])
    sg = math.sin(math.radians(cell[5]))
    v = math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg],
                     [0, 0, c * v / sg]])


def main():
    path, repeats, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    lines = open(path).read().split("\n")
    cell = [float(v) for v in lines[0].split()[1:]]
    dmin, dmax = (float(v) for v in lines[1].split()[1:])
    x = np.array([[float(v) for v in l.split()] for l in lines[2:] if l.strip()])
    m = orth(cell)
    shifts = np.array(list(itertools.product((-1, 0, 1), repeat=3)), float)

    def run():
        images = (x[None, :, :] + shifts[:, None, :]).reshape(-1, 3) @ m.T
        owner = np.tile(np.arange(len(x)), len(shifts))
        tree = cKDTree(images)
        cart = x @ m.T
        count = 0
        for i, hits in enumerate(tree.query_ball_point(cart, dmax)):
            hits = np.array(hits, int)
            if hits.size == 0:
                continue
            keep = owner[hits] <= i
            d = np.linalg.norm(images[hits[keep]] - cart[i], axis=1)
            count += int(np.count_nonzero((d >= dmin) & (d > 0.01)))
        return count

    write_median(run, repeats, output)

if __name__ == "__main__":
    main()
