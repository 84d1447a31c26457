#!/usr/bin/python3
"""The yardstick of the plotter's hkl-generator benchmark: gemmi making the
same list as one track-bar step does (a P 1 21/c 1 cell, 2theta 10..110
degrees at 1.5406 A): the unique reflections by make_miller_array, the
systematic absences removed, their 2theta sorted.  The median of REPEATS
runs.  Output: "SECONDS COUNT SUM_OF_2THETA CPU_SECONDS".

Usage: hklgen_gemmi.py OUTPUT REPEATS
"""
import math
import sys
import time

import gemmi
import numpy as np

LAMBDA = 1.5406
CELL = (10.2, 14.6, 11.1, 90.0, 101.3, 90.0)


def run():
    s_lo = math.sin(math.radians(5.0)) / LAMBDA
    s_hi = math.sin(math.radians(55.0)) / LAMBDA
    cell = gemmi.UnitCell(*CELL)
    sg = gemmi.SpaceGroup("P 1 21/c 1")
    hkl = gemmi.make_miller_array(cell, sg, 1 / (2 * s_hi), 1 / (2 * s_lo), unique=True)
    hkl = hkl[~sg.operations().systematic_absences(hkl)]
    d = cell.calculate_d_array(hkl)
    s = 0.5 / d
    s = np.sort(s[(s >= s_lo) & (s <= s_hi)])
    return np.degrees(2.0 * np.arcsin(LAMBDA * s))


def main(out, repeats):
    times, cpus = [], []
    for _ in range(repeats):
        t0, c0 = time.perf_counter(), time.process_time()
        tt = run()
        times.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
    with open(out, "w") as f:
        f.write("%.9f %d %.8g %.9f\n" % (float(np.median(times)), tt.size, float(tt.sum()), float(np.median(cpus))))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
