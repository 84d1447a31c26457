#!/usr/bin/python3
"""Reference of the plotter's ".dat" export: the profile's points resampled
onto the equidistant grid x_k = k * step + xmin, step = (xmax - xmin) /
(n - 1) (in single precision, as the plotter builds it), by scipy's
CubicSpline with the end slopes of the first and last intervals.

Two small profiles of unevenly spaced points (25 and 31 points) are made up
with numpy; for each the script writes the points (<name>_points.txt, "x y"
per line) and the resampled values (<name>_spline.txt, one per line).

Run: tools/plotter/dat_export_reference.py plotter/dravelin/tests/data
"""
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

F32 = np.float32


def profile(n, scale):
    t = np.linspace(0.0, 1.0, n)
    x = (10.0 + 10.0 * t ** 1.3).astype(F32)
    y = (scale * (0.5 + 0.4 * np.sin(x) + 0.3 * np.exp(-(x - 15.0) ** 2))).astype(F32)
    y = np.round(y, 3).astype(F32)
    return x, y


def spline(x, y):
    xd, yd = x.astype(float), y.astype(float)
    s0 = (yd[1] - yd[0]) / (xd[1] - xd[0])
    sn = (yd[-1] - yd[-2]) / (xd[-1] - xd[-2])
    cs = CubicSpline(xd, yd, bc_type=((1, s0), (1, sn)))
    n = len(x)
    step = F32((x[-1] - x[0]) / F32(n - 1))
    grid = np.array([F32(F32(k) * step + x[0]) for k in range(n)], dtype=F32)
    return cs(grid.astype(float))


def main(out):
    for name, n, scale in (("small", 25, 100.0), ("large", 31, 9000.0)):
        x, y = profile(n, scale)
        with open(os.path.join(out, name + "_points.txt"), "w") as f:
            for a, b in zip(x, y):
                f.write("%.9g %.9g\n" % (a, b))
        with open(os.path.join(out, name + "_spline.txt"), "w") as f:
            for v in spline(x, y):
                f.write("%.9g\n" % v)


if __name__ == "__main__":
    main(sys.argv[1])
