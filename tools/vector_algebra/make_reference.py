#!/usr/bin/python3
"""Reference data for the vector-algebra tests, computed with numpy/scipy.

Writes library/text_math/tests/data/vector_algebra_reference.txt:
  hull <n> <volume>          then n lines "x y z": vertices of a convex
                              polyhedron (points on an ellipsoid), volume
                              from scipy's convex hull
  sphere <n> <cx> <cy> <cz>   then n lines: points on a sphere about c
  circle <cx> <cy> <cz>       then 3 lines: points on a circle about c
  jacobi <l1> <l2> <l3>       then 3 lines: a symmetric matrix, ascending
                              eigenvalues from numpy.linalg.eigh
  inverse                     then 3 lines: a matrix, 3 lines: its inverse
Run from the repository root: /usr/bin/python3 tools/vector_algebra/make_reference.py
"""
import itertools

import numpy as np
from scipy.spatial import ConvexHull

rng = np.random.default_rng(20240611)
out = []


def well_separated(pts):
    """True when no vertex lies near the volume routine's in-plane band of a
    triangle of three other vertices (|K| < 0.001, K the vertex's distance
    from the triangle's plane times the plane's distance from the centre):
    hulls with vertices in or near that band are ambiguous for the routine.
    A margin of 0.005 is kept."""
    r = pts - pts.mean(axis=0)
    for a, b, c in itertools.combinations(range(len(r)), 3):
        n = np.cross(r[b] - r[a], r[c] - r[a])
        n /= np.linalg.norm(n)
        h = r[a] @ n
        for m in range(len(r)):
            if m not in (a, b, c) and abs((r[a] - r[m]) @ n * h) < 0.005:
                return False
    return True


def row(v):
    return " ".join(f"{x:.9g}" for x in v)


for n in (5, 6, 7, 9):
    made = 0
    while made < 3:
        d = rng.normal(size=(n, 3))
        d /= np.linalg.norm(d, axis=1)[:, None]
        pts = d * np.array([2.0, 1.5, 1.0]) + rng.uniform(-3, 3, size=3)
        pts = pts.astype(np.float32).astype(np.float64)
        if not well_separated(pts):
            continue
        made += 1
        out.append(f"hull {n} {ConvexHull(pts).volume:.12g}")
        out += [row(p) for p in pts]

for n in (4, 7, 15):
    c = rng.uniform(-5, 5, size=3)
    r = rng.uniform(0.5, 3)
    d = rng.normal(size=(n, 3))
    d /= np.linalg.norm(d, axis=1)[:, None]
    out.append(f"sphere {n} {row(c)}")
    out += [row(c + r * p) for p in d]

for _ in range(4):
    c = rng.uniform(-5, 5, size=3)
    r = rng.uniform(0.5, 3)
    e1 = rng.normal(size=3)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(e1, rng.normal(size=3))
    e2 /= np.linalg.norm(e2)
    out.append(f"circle {row(c)}")
    for a in rng.uniform(0, 2 * np.pi, size=3):
        out.append(row(c + r * (np.cos(a) * e1 + np.sin(a) * e2)))

for _ in range(8):
    m = rng.uniform(-2, 2, size=(3, 3)).astype(np.float32).astype(np.float64)
    m = (m + m.T) / 2
    out.append(f"jacobi {row(np.linalg.eigh(m)[0])}")
    out += [row(r) for r in m]

for _ in range(6):
    m = rng.uniform(-3, 3, size=(3, 3)).astype(np.float32).astype(np.float64)
    out.append("inverse")
    out += [row(r) for r in m]
    out += [row(r) for r in np.linalg.inv(m)]

with open("library/text_math/tests/data/vector_algebra_reference.txt", "w") as f:
    f.write("\n".join(out) + "\n")
