#!/usr/bin/python3
"""Times numpy's HKL volume of the numors of bench_numbrel: the h, k, l of
every pixel of every frame (vectorised, the detector curved about the
vertical axis), their cells in the box and the mean count of each cell
(numpy.bincount), and the one-pass filling of empty inner cells.

Usage: numbrel_volume_numpy.py OUTPUT REPEATS NUMORS FRAMES LO(3) HI(3) M(3)
The counts and angles follow the same rules as bench_numbrel.cpp.  Writes
"SECONDS VOXELS SUM" (median over REPEATS; SUM of the volume) to OUTPUT.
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


def detector_lab_vectors(col, row):
    """Laboratory scattering vectors (3, n) of the detector's pixels."""
    x = (0.5 * (NH - 1) - col) * HS
    z = (0.5 * (NV - 1) - row) * VS
    gamma = np.radians(GAMMA + np.degrees(x / DIST))
    nu = np.arctan2(z, DIST)
    return np.stack([np.sin(gamma) * np.cos(nu), np.cos(gamma) * np.cos(nu) - 1, np.sin(nu)]) / WAVE


def main():
    out, repeats, n_num, n_fr = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    lo = np.array(sys.argv[5:8], dtype=float)
    hi = np.array(sys.argv[8:11], dtype=float)
    m = np.array(sys.argv[11:14], dtype=int)
    k = np.arange(NH * NV)
    row, col = k % NV, k // NV  # the row index runs fastest
    counts = [[((k * 7 + f * 13 + i * 31) % 101).astype(np.float64) for f in range(n_fr)] for i in range(n_num)]
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        lab = detector_lab_vectors(col, row)
        ubinv = np.linalg.inv(UB)
        step = (hi - lo) / m
        S = np.zeros(int(np.prod(m)))
        C = np.zeros(int(np.prod(m)))
        for i in range(n_num):
            for f in range(n_fr):
                omega = 30.0 + 0.5 * i + 0.1 * f
                h = (ubinv @ (rot_phi(omega) @ rot_chi(CHI) @ rot_phi(PHI)).T) @ lab
                idx = np.floor((h.T - lo) / step + 0.5).astype(np.int64)
                ok = np.all((idx >= 1) & (idx <= m), axis=1)
                lin = ((idx[ok, 2] - 1) * m[1] + (idx[ok, 1] - 1)) * m[0] + (idx[ok, 0] - 1)
                S += np.bincount(lin, weights=np.trunc(counts[i][f][ok]), minlength=S.size)
                C += np.bincount(lin, minlength=C.size)
        V = np.where(C > 0, S / np.maximum(C, 1), 0.0).reshape(m[2], m[1], m[0])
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
