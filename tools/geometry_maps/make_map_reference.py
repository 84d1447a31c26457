#!/usr/bin/python3
"""Reference data of the density-map tests, computed once with independent
packages: scikit-image's marching cubes and find_contours, and scipy's
RegularGridInterpolator.

Usage: python3 tools/geometry_maps/make_map_reference.py
Writes, under library/geometry_maps/tests/data/:
  isosurface_reference.txt   a 20 x 18 x 16 grid (first index fastest), its
                             level and skimage's vertices (grid units)
  contour_reference.txt      a 17 x 13 grid, its levels and the vertices of
                             skimage's contours per level
  interpolation_reference.txt  random 3D and 2D grids, query points and
                             RegularGridInterpolator's linear values
Needs python3-numpy, python3-scipy and python3-skimage.  The grids are made
from a fixed seed, so the files come out the same on every run.
"""
import os

import numpy as np
from scipy.interpolate import RegularGridInterpolator
from skimage import measure

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "library", "geometry_maps", "tests",
                   "data")


def write_grid(f, a):
    """The grid in the order of the library's maps: first index fastest."""
    f.write("grid %s\n" % " ".join(str(n) for n in a.shape))
    flat = a.flatten(order="F")
    for k in range(0, len(flat), 8):
        f.write("values %s\n" % " ".join("%.9g" % v for v in flat[k:k + 8]))


def isosurface(rng):
    nx, ny, nz = 20, 18, 16
    i, j, k = np.meshgrid(np.arange(nx), np.arange(ny), np.arange(nz), indexing="ij")
    # Two overlapping blobs and a little noise: saddles between them give
    # faces of every kind, ambiguous ones included.
    r1 = (i - 7.3) ** 2 + (j - 8.1) ** 2 + (k - 7.6) ** 2
    r2 = (i - 12.6) ** 2 + (j - 9.4) ** 2 + (k - 8.2) ** 2
    a = np.exp(-r1 / 10.0) + 0.8 * np.exp(-r2 / 8.0) + 0.05 * rng.standard_normal((nx, ny, nz))
    a = a.astype(np.float32)
    level = 0.35
    verts, faces, _, _ = measure.marching_cubes(a, level)
    with open(os.path.join(OUT, "isosurface_reference.txt"), "w") as f:
        f.write("# skimage.measure.marching_cubes (%s) of the grid below\n" % "lewiner")
        write_grid(f, a)
        f.write("level %.9g\n" % level)
        f.write("faces %d\n" % len(faces))
        for v in verts:
            f.write("vertex %.7f %.7f %.7f\n" % tuple(v))


def contours(rng):
    nx, ny = 17, 13
    i, j = np.meshgrid(np.arange(nx), np.arange(ny), indexing="ij")
    a = (np.sin(i / 2.3) * np.cos(j / 1.7) + 0.3 * np.sin((i + j) / 3.1) +
         0.05 * rng.standard_normal((nx, ny))).astype(np.float32)
    levels = [-0.6, -0.15, 0.2, 0.55]
    with open(os.path.join(OUT, "contour_reference.txt"), "w") as f:
        f.write("# skimage.measure.find_contours of the grid below, coordinates (i, j)\n")
        write_grid(f, a)
        f.write("levels %s\n" % " ".join("%.9g" % z for z in levels))
        for n, z in enumerate(levels, start=1):
            for c in measure.find_contours(a, z):
                for p in c:
                    f.write("point %d %.7f %.7f\n" % (n, p[0], p[1]))


def interpolation(rng):
    with open(os.path.join(OUT, "interpolation_reference.txt"), "w") as f:
        f.write("# scipy RegularGridInterpolator (linear) on grids with unit steps\n")
        a = rng.uniform(-5, 5, (6, 5, 7)).astype(np.float32)
        write_grid(f, a)
        g = RegularGridInterpolator([np.arange(n) for n in a.shape], a.astype(np.float64))
        pts = rng.uniform(0, 1, (200, 3)) * (np.array(a.shape) - 1)
        for p, v in zip(pts, g(pts)):
            f.write("query3 %.7f %.7f %.7f %.9g\n" % (p[0], p[1], p[2], v))
        b = rng.uniform(-5, 5, (7, 4)).astype(np.float32)
        write_grid(f, b)
        g2 = RegularGridInterpolator([np.arange(n) for n in b.shape], b.astype(np.float64))
        pts = rng.uniform(0, 1, (100, 2)) * (np.array(b.shape) - 1)
        for p, v in zip(pts, g2(pts)):
            f.write("query2 %.7f %.7f %.9g\n" % (p[0], p[1], v))


def main():
    rng = np.random.default_rng(20240618)
    isosurface(rng)
    contours(rng)
    interpolation(rng)


if __name__ == "__main__":
    main()
