#!/usr/bin/python3
"""Times numpy's vectorised structure factors of the modulated phase of
bench_engine_magnetic_sf (Modulated_Sf): every displaced atom of the
supercell is placed once, then F(h) = sum_j w_j(h) e^(2 pi i h.r_j) / N over
all reflections as one matrix product.

Usage: modulated_sf_numpy.py PHASE REFLECTIONS REPEATS OUTPUT
PHASE: the cell; "super L1 L2 L3"; "op" lines (R, t, T, shift); "atom x y z
B occ b vector Rx Ry Rz Ix Iy Iz psi" lines (one mode each); "kvec" lines.
Writes "SECONDS COUNT SUM CPU_SECONDS" (median of REPEATS passes).
"""
import math
import statistics
import sys
import time

import numpy as np


def main():
    ops, atoms, kvecs = [], [], []
    with open(sys.argv[1]) as f:
        cell = [float(v) for v in f.readline().split()]
        for line in f:
            w = line.split()
            if w[0] == "super":
                L = [int(v) for v in w[1:4]]
            elif w[0] == "op":
                v = [float(x) for x in w[1:]]
                ops.append((np.array(v[0:9]).reshape(3, 3), np.array(v[9:12]), np.array(v[12:21]).reshape(3, 3), v[21]))
            elif w[0] == "atom":
                atoms.append([float(x) for x in w[1:]])
            elif w[0] == "kvec":
                kvecs.append(np.array([float(x) for x in w[1:4]]))
    data = np.loadtxt(sys.argv[2], ndmin=2)
    h, s2 = data[:, :3], data[:, 3]
    lengths = np.array(cell[:3])
    times, cpu = [], []
    for _ in range(int(sys.argv[3])):
        t0, c0 = time.perf_counter(), time.process_time()
        cells = np.array([[i, j, k] for i in range(L[0]) for j in range(L[1]) for k in range(L[2])], float)
        pos, weight_b, weight_biso = [], [], []
        for a in atoms:
            x, biso, occ, b, vec = np.array(a[0:3]), a[3], a[4], a[5], int(a[6])
            R_, I_, psi = np.array(a[7:10]), np.array(a[10:13]), a[13]
            k = kvecs[vec - 1]
            for R, t, T, shift in ops:
                theta = 2 * np.pi * (cells @ k + shift + psi)
                u = (np.outer(np.cos(theta), R_) + np.outer(np.sin(theta), I_)) / lengths
                pos.append((R @ x + t) + cells + u @ T.T)
                weight_b.append(np.full(len(cells), occ * b))
                weight_biso.append(np.full(len(cells), biso))
        pos = np.vstack(pos); wb = np.concatenate(weight_b); wbi = np.concatenate(weight_biso)
        w = wb[None, :] * np.exp(-np.outer(s2, wbi))
        F = (w * np.exp(2j * np.pi * (h @ pos.T))).sum(1) / len(cells)
        I = np.abs(F) ** 2
        times.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    with open(sys.argv[4], "w") as out:
        out.write(f"{statistics.median(times)} {len(s2)} {I.sum()} {statistics.median(cpu)}\n")


if __name__ == "__main__":
    main()
