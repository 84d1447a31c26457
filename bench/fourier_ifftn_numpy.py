#!/usr/bin/python3
"""Times numpy.fft.ifftn of the 256^3 grid that bench_fourier_maps fills.

Usage: fourier_ifftn_numpy.py INPUT REPEATS OUTPUT
INPUT holds int32 n1 n2 n3 and count, then count records of int32 cell
index (first index fastest) and float32 real and imaginary parts: the
coefficients of the synthesis as the program stores them.  The grid is
built once; each repeat times ifftn and the real map's statistics (min,
max, mean, standard deviation).  Writes "SECONDS POINTS SUM CPU_SECONDS"
to OUTPUT: the median wall time of one repeat, the number of grid points,
the sum of the squares of the map (times N, as the program scales it) and the median
processor time.
"""
import statistics
import sys
import time

import numpy as np


def main():
    path, repeats, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    raw = np.fromfile(path, dtype=np.int32)
    n1, n2, n3, count = (int(v) for v in raw[:4])
    rec = raw[4:4 + 3 * count].reshape(count, 3)
    values = rec[:, 1:].copy().view(np.float32)
    grid = np.zeros(n1 * n2 * n3, dtype=np.complex64)
    grid[rec[:, 0]] = values[:, 0] + 1j * values[:, 1]
    # First index fastest: numpy's shape is (n3, n2, n1).  The program's
    # backward transform is sum F exp(-2 pi i h.j/n) / N, numpy's forward
    # one over N; ifftn of the conjugate, conjugated, is the same.
    grid = np.conj(grid.reshape(n3, n2, n1))
    walls, cpus, total = [], [], 0.0
    for _ in range(repeats):
        t0, c0 = time.perf_counter(), time.process_time()
        rho = np.fft.ifftn(grid).real
        stats = (rho.min(), rho.max(), rho.mean(), rho.std())
        walls.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
        total = float(np.sum(np.square(rho * rho.size)))
        del stats
    with open(output, "w") as f:
        f.write("%.6f %d %.9g %.6f\n" % (statistics.median(walls), n1 * n2 * n3, total,
                                          statistics.median(cpus)))


if __name__ == "__main__":
    main()
