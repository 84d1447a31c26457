#!/usr/bin/python3
"""Times numpy's reciprocal-space volume of the numor of bench_detector2d:
the h, k, l of every pixel of every frame (vectorised, the QM8 detector
curved about the vertical axis), their cells on the grid the plotter chose
(cell i centred on LO + (i - 1) STEP) and the mean count of each cell by
numpy.histogramdd, then the one-pass filling of empty inner cells.

Usage: detector2d_volume_numpy.py OUTPUT REPEATS FRAMES LO(3) STEP(3) N(3)
The counts and angles follow the same rules as bench_detector2d.cpp.
Writes "SECONDS CELLS SUM" (median over REPEATS; SUM of the volume).
"""
import os
import statistics
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "plotter"))
# The QM8 detector, the crystal and the settings of bench_numbrel's numors,
# and the gap filling of the plotter's references.
from numbrel_volume_numpy import NH, NV, UB, PHI, CHI, detector_lab_vectors, rot_phi, rot_chi  # noqa: E402
from detector2d_fixtures import fill_gaps  # noqa: E402


def main():
    out, repeats, n_fr = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    lo = np.array(sys.argv[4:7], dtype=float)
    step = np.array(sys.argv[7:10], dtype=float)
    n = np.array(sys.argv[10:13], dtype=int)
    k = np.arange(NH * NV)
    col, row = k % NH, k // NH  # the column runs fastest
    counts = [((k * 7 + f * 13) % 101).astype(np.float64) for f in range(n_fr)]
    edges = [lo[a] + (np.arange(n[a] + 1) - 0.5) * step[a] for a in range(3)]
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        lab = detector_lab_vectors(col, row)
        ubinv = np.linalg.inv(UB)
        S = np.zeros(tuple(n))
        C = np.zeros(tuple(n))
        for f in range(n_fr):
            omega = 30.0 + 0.05 * f
            h = ((ubinv @ (rot_phi(omega) @ rot_chi(CHI) @ rot_phi(PHI)).T) @ lab).T
            S += np.histogramdd(h, bins=edges, weights=counts[f])[0]
            C += np.histogramdd(h, bins=edges)[0]
        V = fill_gaps(np.where(C > 0, S / np.maximum(C, 1), 0.0))
        times.append(time.perf_counter() - t0)
    with open(out, "w") as f:
        f.write(f"{statistics.median(times)} {V.size} {V.sum()!r}\n")


if __name__ == "__main__":
    main()
