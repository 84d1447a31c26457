#!/usr/bin/python3
"""matplotlib's contour lines of the 256 x 256 section of bench_gharmesk.

Usage: gharmesk_contour_matplotlib.py REPEATS OUTPUT
The array is the benchmark's section (the same formula, single precision);
plt.contour computes the lines of 20 levels between the extremes (the
figure is not rendered).  Writes "SECONDS SEGMENTS" (the median of the
repeats) to OUTPUT.
"""
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

N = 256


def section():
    i = np.arange(N + 1)[:, None] / N
    j = np.arange(N + 1)[None, :] / N
    return (np.cos(2 * np.pi * 3 * i) * np.sin(2 * np.pi * 2 * j)
            + 0.5 * np.cos(2 * np.pi * 5 * (i + j))).astype(np.float32)


def main():
    repeats, out = int(sys.argv[1]), sys.argv[2]
    z = section()
    lo, hi = float(z.min()), float(z.max())
    levels = [lo + (hi - lo) * k / 21 for k in range(1, 21)]
    x = np.arange(N + 1) / N
    fig, ax = plt.subplots()
    times = []
    segments = 0
    for _ in range(repeats):
        t = time.perf_counter()
        cs = ax.contour(x, x, z.T, levels=levels)
        times.append(time.perf_counter() - t)
        segments = sum(len(p.vertices) - 1 for c in cs.collections for p in c.get_paths())
        for c in cs.collections:
            c.remove()
    times.sort()
    with open(out, "w") as f:
        f.write("%.9f %d\n" % (times[len(times) // 2], segments))


if __name__ == "__main__":
    main()
