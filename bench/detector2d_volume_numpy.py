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
import statistics
import sys
import time

import numpy as np

NH, NV, DIST, HS, VS = 640, 256, 760.0, 2.5, 1.56
UB = np.array([[-0.0989455, 0.0045075, -0.1588914],
               [0.0671905, -0.1487497, -0.0460609],
               [-0.1005396, -0.0642365, 0.0607861]])
WAVE = 1.1
PHI, CHI, GAMMA = 10.0, 20.0, 40.0


def rot_phi(a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1.0]])


def rot_chi(a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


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
        x = (0.5 * (NH - 1) - col) * HS
        z = (0.5 * (NV - 1) - row) * VS
        gamma = np.radians(GAMMA + np.degrees(x / DIST))
        nu = np.arctan2(z, DIST)
        lab = np.stack([np.sin(gamma) * np.cos(nu), np.cos(gamma) * np.cos(nu) - 1, np.sin(nu)]) / WAVE
        ubinv = np.linalg.inv(UB)
        S = np.zeros(tuple(n))
        C = np.zeros(tuple(n))
        for f in range(n_fr):
            omega = 30.0 + 0.05 * f
            h = ((ubinv @ (rot_phi(omega) @ rot_chi(CHI) @ rot_phi(PHI)).T) @ lab).T
            S += np.histogramdd(h, bins=edges, weights=counts[f])[0]
            C += np.histogramdd(h, bins=edges)[0]
        V = np.where(C > 0, S / np.maximum(C, 1), 0.0)
        Vc = V.copy()
        inner = Vc[1:-1, 1:-1, 1:-1]
        nb = (Vc[:-2, 1:-1, 1:-1] + Vc[2:, 1:-1, 1:-1] + Vc[1:-1, :-2, 1:-1] + Vc[1:-1, 2:, 1:-1] +
              Vc[1:-1, 1:-1, :-2] + Vc[1:-1, 1:-1, 2:]) / 6.0
        V[1:-1, 1:-1, 1:-1] = np.where(inner < 0.001, nb, inner)
        times.append(time.perf_counter() - t0)
    with open(out, "w") as f:
        f.write(f"{statistics.median(times)} {V.size} {V.sum()!r}\n")


if __name__ == "__main__":
    main()
