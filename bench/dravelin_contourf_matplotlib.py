#!/usr/bin/python3
"""matplotlib's filled contours of bench_dravelin_series's pattern grid.

Usage: dravelin_contourf_matplotlib.py REPEATS OUTPUT
The grid is the benchmark's (the same formula, single precision): 200
patterns of 5000 points, two peaks that move with the pattern on a flat
background.  plt.contourf computes the filled bands of 10 levels between the
extremes (the figure is not rendered).  Writes "SECONDS VALUES" (the median
of the repeats, the grid's size) to OUTPUT.
"""
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

NX, NY = 5000, 200


def grid():
    i = np.arange(NX, dtype=np.float32)[None, :]
    k = np.arange(NY, dtype=np.float32)[:, None]
    c1 = 1500 + 5 * k
    c2 = 3500 - 4 * k
    return (50 + 2000 * np.exp(-0.5 * ((i - c1) / 20) ** 2)
            + 1200 * np.exp(-0.5 * ((i - c2) / 30) ** 2)).astype(np.float32)


def main():
    repeats, out = int(sys.argv[1]), sys.argv[2]
    z = grid()
    x = np.arange(NX)
    y = np.arange(NY)
    levels = np.linspace(z.min(), z.max(), 11)
    fig, ax = plt.subplots()
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        cs = ax.contourf(x, y, z, levels=levels)
        times.append(time.perf_counter() - t0)
        ax.cla()
    with open(out, "w") as f:
        f.write("%.6f %d\n" % (sorted(times)[len(times) // 2], z.size))


if __name__ == "__main__":
    main()
