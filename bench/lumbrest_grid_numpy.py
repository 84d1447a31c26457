#!/usr/bin/python3
"""Times a vectorised numpy search of Lumbrest's k grid: the satellites
|H - k| of every parent for every grid point, the match of every peak in its
window and the R-factor, in chunks of grid points.

Usage: lumbrest_grid_numpy.py INPUT REPEATS OUTPUT
INPUT (text): the six metric terms; the parent count and the parents; the
peak count, the peaks' d* and windows; the grid (kmin, kmax, divisions per
axis).  Writes "SECONDS POINTS" (median over REPEATS) to OUTPUT.  Called by
bench_lumbrest in the same run.
"""
import statistics
import sys
import time

import numpy as np

CHUNK = 1024  # grid points a pass


def main(path, repeats, output):
    v = open(path).read().split()
    g = np.array(v[0:6], dtype=np.float32)
    n = int(v[6])
    H = np.array(v[7:7 + 3 * n], dtype=np.float32).reshape(n, 3)
    o = 7 + 3 * n
    m = int(v[o])
    obs = np.array(v[o + 1:o + 1 + m], dtype=np.float32)
    err = np.array(v[o + 1 + m:o + 1 + 2 * m], dtype=np.float32)
    grid = [float(x) for x in v[o + 1 + 2 * m:o + 1 + 2 * m + 9]]
    axes = []
    for a in range(3):
        lo, hi, div = grid[3 * a], grid[3 * a + 1], int(grid[3 * a + 2])
        steps = 0 if hi - lo < 1e-6 else div
        axes.append((lo + np.arange(steps + 1) * (hi - lo) / div).astype(np.float32))
    K = np.stack(np.meshgrid(*axes, indexing="ij"), -1).reshape(-1, 3)
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        best = np.float32(30)
        for s in range(0, len(K), CHUNK):
            k = K[s:s + CHUNK]
            x = H[None, :, 0] - k[:, 0:1]
            y = H[None, :, 1] - k[:, 1:2]
            z = H[None, :, 2] - k[:, 2:3]
            d = np.sqrt(g[0] * x * x + g[1] * y * y + g[2] * z * z + g[3] * x * y + g[4] * x * z + g[5] * y * z)
            d.sort(axis=1)
            r = np.zeros(len(k), dtype=np.float32)
            ok = np.ones(len(k), dtype=bool)
            rows = np.arange(len(k))
            for i in range(m):
                # the first satellite at or above the peak, every row at once
                j = np.clip((d < obs[i]).sum(axis=1), 1, n - 1)
                c = np.minimum(np.abs(d[rows, j] - obs[i]), np.abs(d[rows, j - 1] - obs[i]))
                ok &= c <= err[i]
                r += c / obs[i]
            r = np.where(ok, 100 * r, 1e30)
            best = min(best, r.min())
        times.append(time.perf_counter() - t0)
    with open(output, "w") as f:
        f.write(f"{statistics.median(times)} {len(K)}\n")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
