#!/usr/bin/python3
"""Reference gridding of the spots about one reflection, from scipy.

Spots of fractional indices scattered about the reflection (1 0 -2) in the
plane k = 0 (the viewer's view along b*), with a Gaussian intensity, and a
few that lie outside the windows the viewer gathers (more than half an
index away in h or l, or more than 0.05 in k).  The gathered points
(h, l, I) are interpolated linearly (scipy.interpolate.griddata, Delaunay
triangulation, NaN outside the convex hull) at the 50 x 50 nodes spanning
their h and l ranges, h fastest.

Output: "spot h k l I" lines (the spot file), "range hmin hmax lmin lmax",
then 2500 "node value" lines ("nan" outside the hull).

    /usr/bin/python3 tools/reciprocal_viewer/contour_grid.py \
        > reciprocal_viewer/oculane/tests/data/contour_grid.txt
"""
import numpy as np
from scipy.interpolate import griddata

RNG = np.random.default_rng(122)


def main():
    spots = []
    for _ in range(60):
        h = 1.0 + RNG.uniform(-0.48, 0.48)
        l = -2.0 + RNG.uniform(-0.48, 0.48)
        k = RNG.uniform(-0.04, 0.04)
        i = 1000.0 * np.exp(-((h - 1.0) ** 2 + (l + 2.0) ** 2) / 0.05) + RNG.uniform(0, 5)
        spots.append((h, k, l, i))
    spots += [(1.7, 0.0, -2.0, 50.0), (1.0, 0.09, -2.0, 60.0), (1.0, 0.0, -2.8, 70.0)]
    for s in spots:
        print("spot " + " ".join(f"{v:.5f}" for v in s))
    pts = np.array([(round(h, 5), round(l, 5)) for h, k, l, i in spots[:60]])
    z = np.array([round(i, 5) for h, k, l, i in spots[:60]])
    hmin, hmax = pts[:, 0].min(), pts[:, 0].max()
    lmin, lmax = pts[:, 1].min(), pts[:, 1].max()
    print(f"range {hmin:.5f} {hmax:.5f} {lmin:.5f} {lmax:.5f}")
    hs = hmin + (hmax - hmin) * np.arange(50) / 49.0
    ls = lmin + (lmax - lmin) * np.arange(50) / 49.0
    grid_h, grid_l = np.meshgrid(hs, ls)
    values = griddata(pts, z, (grid_h, grid_l), method="linear")
    for v in values.ravel():
        print("node nan" if np.isnan(v) else f"node {v:.4f}")


if __name__ == "__main__":
    main()
