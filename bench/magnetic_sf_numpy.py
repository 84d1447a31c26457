#!/usr/bin/python3
"""Times numpy's vectorised magnetic structure factors on the phase of
bench_engine_magnetic_sf.

Usage: magnetic_sf_numpy.py PHASE REFLECTIONS REPEATS OUTPUT
PHASE: the cell on the first line; then one "op" line per operator (the
nine integers of R, the translation t, the nine integers of the magnetic
matrix M, its phase); then one "atom" line per atom (x y z Biso occ Rx Ry
Rz and the seven <j0> coefficients).  REFLECTIONS: "h k l s2" lines (h
real).  F_M = sum_j w_j sum_g M_g R_j e^(2 pi i (h R_g x_j + h t_g +
phase_g)), w_j = 0.2696 occ <j0> exp(-B s2), components along the unit
axes; |M_perp|^2 = |M|^2 - (h.M_frac)^2 / (4 s2) with the cell's metric.
Writes "SECONDS COUNT SUM CPU_SECONDS" to OUTPUT: the median time of one
pass over all reflections (one set of array operations) in REPEATS passes.
"""
import math
import statistics
import sys
import time

import numpy as np


def read(path):
    ops, atoms = [], []
    with open(path) as f:
        cell = [float(v) for v in f.readline().split()]
        for line in f:
            w = line.split()
            if w[0] == "op":
                v = [float(x) for x in w[1:]]
                ops.append((np.array(v[0:9]).reshape(3, 3), np.array(v[9:12]),
                            np.array(v[12:21]).reshape(3, 3), v[21]))
            elif w[0] == "atom":
                atoms.append([float(x) for x in w[1:]])
    return cell, ops, np.array(atoms)


def passes(cell, ops, atoms, h, s2):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(x)) for x in cell[3:])
    g = np.array([[1, cg, cb], [cg, 1, ca], [cb, ca, 1]])
    x, biso, occ, R, j0 = atoms[:, 0:3], atoms[:, 3], atoms[:, 4], atoms[:, 5:8], atoms[:, 8:15]
    ff = (j0[:, 0, None] * np.exp(-j0[:, 1, None] * s2) + j0[:, 2, None] * np.exp(-j0[:, 3, None] * s2)
          + j0[:, 4, None] * np.exp(-j0[:, 5, None] * s2) + j0[:, 6, None])
    w = 0.2696 * occ[:, None] * ff * np.exp(-biso[:, None] * s2[None, :])   # atoms x refl
    F = np.zeros((h.shape[0], 3), complex)
    for Rg, t, M, ph in ops:
        arg = 2 * np.pi * ((h @ Rg) @ x.T + (h @ t)[:, None] + ph)          # refl x atoms
        e = np.exp(1j * arg) * w.T
        F += e @ (R @ M.T)
    M2 = np.einsum("ri,ij,rj->r", F.real, g, F.real) + np.einsum("ri,ij,rj->r", F.imag, g, F.imag)
    P = (h * F.real / np.array([a, b, c])).sum(1)
    Q = (h * F.imag / np.array([a, b, c])).sum(1)
    return M2 - 0.25 * (P * P + Q * Q) / s2


def main():
    cell, ops, atoms = read(sys.argv[1])
    data = np.loadtxt(sys.argv[2], ndmin=2)
    h, s2 = data[:, :3], data[:, 3]
    times, cpu = [], []
    for _ in range(int(sys.argv[3])):
        t0, c0 = time.perf_counter(), time.process_time()
        I = passes(cell, ops, atoms, h, s2)
        times.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    with open(sys.argv[4], "w") as out:
        out.write(f"{statistics.median(times)} {len(s2)} {I.sum()} {statistics.median(cpu)}\n")


if __name__ == "__main__":
    main()
