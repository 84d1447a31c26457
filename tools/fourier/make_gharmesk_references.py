#!/usr/bin/python3
"""References of the map viewer's sections, contours and iso-surfaces.

A small periodic map (single precision) is written with the values that
scipy.ndimage.map_coordinates (order 1, grid-wrap) gives on
  - the oblique a-b section of a hexagonal cell (gamma = 120),
  - a user plane turned by beta = 30, phi = 40 degrees,
  - a display box that starts a quarter cell before the origin;
and, from scikit-image, the edge crossings of find_contours on one layer
and the vertex count of marching_cubes on the closed box grid.

Run: /usr/bin/python3 tools/fourier/make_gharmesk_references.py
Writes fourier/gharmesk/tests/data/map_references.txt.
"""
import math
import os

import numpy as np
from scipy import ndimage
from skimage import measure

N1, N2, N3 = 12, 10, 8
CELL = (6.0, 6.0, 7.0, 90.0, 90.0, 120.0)


def density():
    x = np.arange(N1)[:, None, None] / N1
    y = np.arange(N2)[None, :, None] / N2
    z = np.arange(N3)[None, None, :] / N3
    r = (np.cos(2 * np.pi * x) + 0.6 * np.sin(2 * np.pi * (2 * y + z))
         + 0.4 * np.cos(2 * np.pi * (x + y - z)) + 0.25 * np.sin(2 * np.pi * 3 * x))
    return r.astype(np.float32)


def cr_orth(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(t) for t in (al, be, ga))
    # a along x, b in the x-y plane.
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.array([[a, b * math.cos(ga), cx], [0.0, b * math.sin(ga), cy], [0.0, 0.0, cz]])


def wrap_coords(frac, n):
    f = frac + 10.0 - np.floor(frac + 10.0)
    return f * n


def main():
    rho = density()
    m = cr_orth(CELL)
    minv = np.linalg.inv(m)
    out = []
    out.append("# map %d %d %d (i fastest)" % (N1, N2, N3))
    flat = rho.transpose(2, 1, 0).reshape(-1)
    out.append(" ".join("%.9g" % v for v in flat))

    # Oblique a-b section at layer 3 (w = 2/8).
    layer = 3
    w = (layer - 1) / N3
    corners = [(0, 0), (0, 1), (1, 1), (1, 0)]
    pts = np.array([m @ np.array([u, v, w]) for u, v in corners])
    xmin, xmax = pts[:, 0].min(), pts[:, 0].max()
    ymin, ymax = pts[:, 1].min(), pts[:, 1].max()
    nu, nv = 2 * N1 + 1, 2 * N2 + 1
    xs = xmin + np.arange(nu) * (xmax - xmin) / (2 * N1)
    ys = ymin + np.arange(nv) * (ymax - ymin) / (2 * N2)
    zc = (m @ np.array([0.0, 0.0, w]))[2]
    plane = rho[:, :, layer - 1]
    vals = []
    for j in range(nv):
        for i in range(nu):
            f = minv @ np.array([xs[i], ys[j], zc])
            c = [wrap_coords(f[0], N1), wrap_coords(f[1], N2)]
            vals.append(ndimage.map_coordinates(plane, [[c[0]], [c[1]]], order=1, mode="grid-wrap")[0])
    out.append("# oblique kind 1 layer %d: %d x %d (i fastest)" % (layer, nu, nv))
    out.append(" ".join("%.7g" % v for v in vals))

    # User plane: beta 30, phi 40, u -3..5, v -2..6, shift 0.7, 50 x 50.
    beta, phi = math.radians(30.0), math.radians(40.0)
    vals = []
    for j in range(50):
        for i in range(50):
            pu, pv, pn = -3.0 + i * 8.0 / 49, -2.0 + j * 8.0 / 49, 0.7
            t = (math.cos(beta) * pu + math.sin(beta) * pn, pv, -math.sin(beta) * pu + math.cos(beta) * pn)
            X = np.array([math.cos(phi) * t[0] - math.sin(phi) * t[1],
                          math.sin(phi) * t[0] + math.cos(phi) * t[1], t[2]])
            f = minv @ X
            c = [wrap_coords(f[0], N1), wrap_coords(f[1], N2), wrap_coords(f[2], N3)]
            vals.append(ndimage.map_coordinates(rho, [[c[0]], [c[1]], [c[2]]], order=1, mode="grid-wrap")[0])
    out.append("# plane beta 30 phi 40 u -3 5 v -2 6 shift 0.7: 50 x 50 (i fastest)")
    out.append(" ".join("%.7g" % v for v in vals))

    # Box -0.25..0.75 along a, 0.1..0.6 along b, 0..1 along c.
    lim = [(-0.25, 0.75), (0.1, 0.6), (0.0, 1.0)]
    n = (N1, N2, N3)
    axes = [lo + np.arange(k + 1) * (hi - lo) / k for (lo, hi), k in zip(lim, n)]
    g = np.meshgrid(*[wrap_coords(a, k) for a, k in zip(axes, n)], indexing="ij")
    box = ndimage.map_coordinates(rho, [g[0].ravel(), g[1].ravel(), g[2].ravel()], order=1,
                                  mode="grid-wrap").reshape(N1 + 1, N2 + 1, N3 + 1)
    out.append("# box -0.25 0.75 0.1 0.6 0 1: %d x %d x %d (i fastest)" % (N1 + 1, N2 + 1, N3 + 1))
    out.append(" ".join("%.7g" % v for v in box.transpose(2, 1, 0).reshape(-1)))

    # Contour crossings of the closed layer 3 (13 x 11 points) at level 0.3,
    # in grid units (i - 1, j - 1).
    closed = np.pad(rho, ((0, 1), (0, 1), (0, 1)), mode="wrap")
    lay = closed[:, :, layer - 1].astype(np.float64)
    pts = set()
    for c in measure.find_contours(lay, 0.3):
        for p in c:
            pts.add((round(p[0], 5), round(p[1], 5)))
    out.append("# contour level 0.3 of closed layer %d: %d crossings (i-1, j-1)" % (layer, len(pts)))
    out.append(" ".join("%.6f %.6f" % p for p in sorted(pts)))

    # Marching cubes on the closed box grid at level 0.5.
    verts, faces, _, _ = measure.marching_cubes(closed.astype(np.float64), 0.5)
    # Vertices on the far faces repeat those of the near faces in a cell.
    inside = np.sum((verts[:, 0] < N1) & (verts[:, 1] < N2) & (verts[:, 2] < N3))
    out.append("# marching_cubes level 0.5 on the closed grid: vertices, faces, vertices not on the far faces")
    out.append("%d %d %d" % (len(verts), len(faces), inside))

    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "fourier", "gharmesk", "tests", "data", "map_references.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
