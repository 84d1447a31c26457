#!/usr/bin/python3
"""A temperature series of powder patterns and the references of its views.

Writes into OUTPUT_DIR:
  - pattern_01.xy ... pattern_20.xy: XYDATA files (x, y, sigma) of 901
    points from 10 to 100 degrees by 0.1, at the temperatures 10, 20, ...,
    200 K; a flat background of 50 counts, a Gaussian peak of 2000 counts
    that moves from 40 to 50 degrees with the temperature and splits into
    two above 100 K, Poisson noise (numpy, fixed seed 59);
  - contour_reference.txt: the grid of the 20 patterns over the points
    strictly inside (38, 56) degrees (x index fastest), a level, and the
    contour vertices skimage.measure.find_contours gives at that level, in
    grid index coordinates (column, row), one vertex a line;
  - lowpass_reference.txt: the same grid smoothed by
    scipy.signal.savgol_filter(window 5, order 2) along x and then along
    the patterns; only the points two or more away from every edge are the
    filter's own.

Usage: series_fixtures.py OUTPUT_DIR
"""
import os
import sys

import numpy as np
from scipy.signal import savgol_filter
from skimage.measure import find_contours

N_PATTERNS = 20
X = np.round(np.arange(901) * 0.1 + 10.0, 4)


def series():
    rng = np.random.default_rng(59)
    out = []
    for k in range(N_PATTERNS):
        t = 10.0 * (k + 1)
        centre = 40.0 + 10.0 * k / (N_PATTERNS - 1)
        split = max(0.0, (t - 100.0) / 100.0) * 3.0
        mean = 50.0 + 2000.0 * np.exp(-0.5 * ((X - centre + split) / 0.4) ** 2)
        if split > 0:
            mean += 2000.0 * np.exp(-0.5 * ((X - centre - split) / 0.4) ** 2)
        y = rng.poisson(mean).astype(np.float32)
        out.append((t, y))
    return out


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    patterns = series()
    for k, (t, y) in enumerate(patterns, 1):
        with open(os.path.join(out_dir, "pattern_%02d.xy" % k), "w") as f:
            f.write("XYDATA\n")
            f.write("TITLE Temperature series, pattern %d\n" % k)
            f.write("TEMP %.1f\n" % t)
            f.write("! made by series_fixtures.py\n! background 50, one peak that moves and splits\n!\n")
            for x, v in zip(X, y):
                f.write("%.4f %.1f %.4f\n" % (x, v, max(np.sqrt(v), 1.0)))
    inside = (X > 38.0) & (X < 56.0)
    z = np.array([y[inside] for _, y in patterns], dtype=np.float32)  # rows: patterns
    level = 700.0
    contours = find_contours(z.astype(np.float64), level)
    with open(os.path.join(out_dir, "contour_reference.txt"), "w") as f:
        f.write("NX %d NY %d LEVEL %.1f\n" % (z.shape[1], z.shape[0], level))
        for row in z:
            f.write(" ".join("%.1f" % v for v in row) + "\n")
        f.write("VERTICES %d\n" % sum(len(c) for c in contours))
        for c in contours:
            for r, col in c:
                f.write("%.6f %.6f\n" % (col, r))
    smooth = savgol_filter(savgol_filter(z.astype(np.float64), 5, 2, axis=1), 5, 2, axis=0)
    with open(os.path.join(out_dir, "lowpass_reference.txt"), "w") as f:
        f.write("NX %d NY %d\n" % (z.shape[1], z.shape[0]))
        for row in smooth:
            f.write(" ".join("%.6f" % v for v in row) + "\n")


if __name__ == "__main__":
    main()
