#!/usr/bin/python3
"""Times numpy's vectorised annealing cost on the phase of bench_global_search.

Usage: search_cost_numpy.py PHASE REFLECTIONS REPEATS OUTPUT
PHASE: one "op" line per operator (the nine integers of R by rows, the
translation t), then one "atom" line per atom (x y z Biso occ f, f the
cached scattering factor).  REFLECTIONS: "h k l s2 Fobs" lines.
I = |sum_j f_j occ_j exp(-B_j s2) sum_g exp(2 pi i (h R_g x_j + h t_g))|^2,
the scale k = sum Fobs / sum I, R = 100 sum |Fobs - k I| / sum Fobs.
Writes "SECONDS COUNT R CPU_SECONDS" to OUTPUT: the median time of one cost
(one set of array operations over all reflections) in REPEATS passes.
"""
import statistics
import sys
import time

import numpy as np


def read(path):
    ops, atoms = [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w[0] == "op":
                v = [float(x) for x in w[1:]]
                ops.append((np.array(v[0:9]).reshape(3, 3), np.array(v[9:12])))
            elif w[0] == "atom":
                atoms.append([float(x) for x in w[1:]])
    return ops, np.array(atoms)


def cost(ops, atoms, h, s2, fobs):
    x, biso, occ, f = atoms[:, 0:3], atoms[:, 3], atoms[:, 4], atoms[:, 5]
    w = (f * occ)[None, :] * np.exp(-np.outer(s2, biso))       # refl x atoms
    F = np.zeros(h.shape[0], complex)
    for R, t in ops:
        arg = 2 * np.pi * ((h @ R) @ x.T + (h @ t)[:, None])    # refl x atoms
        F += (np.exp(1j * arg) * w).sum(1)
    I = F.real ** 2 + F.imag ** 2
    k = fobs.sum() / I.sum()
    return 100 * np.abs(fobs - k * I).sum() / fobs.sum()


def main():
    ops, atoms = read(sys.argv[1])
    data = np.loadtxt(sys.argv[2], ndmin=2)
    h, s2, fobs = data[:, :3], data[:, 3], data[:, 4]
    times, cpu = [], []
    for _ in range(int(sys.argv[3])):
        t0, c0 = time.perf_counter(), time.process_time()
        r = cost(ops, atoms, h, s2, fobs)
        times.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    with open(sys.argv[4], "w") as out:
        out.write(f"{statistics.median(times)} {len(s2)} {r} {statistics.median(cpu)}\n")


if __name__ == "__main__":
    main()
