#!/usr/bin/python3
"""Reference hulls of point sets for the viewer's convex hull.

    /usr/bin/python3 tools/structure_viewer/hull_reference.py \
        > structure_viewer/chull3d/tests/data/hulls.txt

For each set: "SET name n" and its n points (x y z, float32 values), then
"PLANES m" and the m distinct planes of scipy.spatial.ConvexHull's facets
(outward unit normal and offset d, n . x + d = 0 on the plane, merged where
scipy's triangles share a plane), then "VERTICES k" and the indices of the
points on the hull (a repeated point once, its first index).
"""
import numpy as np
from scipy.spatial import ConvexHull


def sets():
    yield "tetrahedron", [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
    cube = [(x, y, z) for x in (0, 2) for y in (0, 2) for z in (0, 2)]
    yield "cube_inner_repeated", cube + [(1, 1, 1), (0.5, 1.2, 0.7), (2, 2, 2), (0, 0, 0)]
    yield "octahedron", [(1.95, 0, 0), (-1.95, 0, 0), (0, 1.95, 0), (0, -1.95, 0),
                         (0, 0, 1.95), (0, 0, -1.95)]
    # A distorted octahedron far from the origin (a TiO6 site in a big cell).
    c = np.array([31.2, -17.5, 44.1])
    yield "shifted_octahedron", [tuple(c + d) for d in
                                 [(2.01, 0.1, 0), (-1.9, 0, 0.05), (0, 1.97, 0),
                                  (0.02, -2.03, 0), (0, 0, 1.93), (0.1, 0, -2.0)]]
    rng = np.random.default_rng(11)
    yield "cloud", [tuple(p) for p in rng.normal(size=(40, 3)) * (3.0, 1.0, 0.5)]
    # Fewer than three points of the first four span a solid.
    yield "late_solid", [(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (1, 1, 0), (1, 0, 1)]


def main():
    for name, pts in sets():
        p = np.array(pts, dtype=np.float32).astype(np.float64)
        print("SET", name, len(p))
        for q in p:
            print("%.9g %.9g %.9g" % tuple(q))
        hull = ConvexHull(p)
        planes = []
        for e in hull.equations:
            if not any(np.allclose(e, q, atol=1e-6) for q in planes):
                planes.append(e)
        print("PLANES", len(planes))
        for e in planes:
            print("%.12g %.12g %.12g %.12g" % tuple(e))
        first = []
        for v in sorted(set(hull.vertices)):
            same = [k for k in range(len(p)) if np.array_equal(p[k], p[v])]
            if same[0] not in first:
                first.append(same[0])
        print("VERTICES", len(first))
        print(" ".join(str(v) for v in sorted(first)))


main()
