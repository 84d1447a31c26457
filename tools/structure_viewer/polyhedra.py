#!/usr/bin/python3
"""Reference coordination octahedra of SrTiO3 for the viewer's polyhedra.

    /usr/bin/python3 tools/structure_viewer/polyhedra.py \
        > structure_viewer/vistrelle/tests/data/polyhedra.txt

SrTiO3 in P m -3 m (a = 3.905 A): Ti at (1/2, 1/2, 1/2), O at (1/2, 1/2, 0)
and its images by the group (gemmi).  For every Ti site image inside the
display box (limits inclusive) a line "CENTRE x y z" (Cartesian, A) and its
corners, the O images within 2.5 A of it, one "x y z" line each (Cartesian,
sorted).
"""
import itertools

import gemmi
import numpy as np

A = 3.905
BOX = [(-0.6, 1.6), (-0.6, 1.6), (-0.1, 1.1)]


def orbit(group, x):
    out = []
    for op in group.operations():
        y = np.mod(np.array(op.apply_to_xyz(list(x))), 1.0)
        if not any(np.allclose(y, z, atol=1e-6) for z in out):
            out.append(y)
    return out


def main():
    g = gemmi.SpaceGroup("P m -3 m")
    ti = orbit(g, (0.5, 0.5, 0.5))
    o = orbit(g, (0.5, 0.5, 0.0))
    shifts = [np.array(t) for t in itertools.product(range(-2, 3), repeat=3)]
    o_images = [p + t for p in o for t in shifts]
    for p in ti:
        for t in shifts:
            c = p + t
            if not all(lo <= c[i] <= hi for i, (lo, hi) in enumerate(BOX)):
                continue
            corners = sorted(tuple(A * q) for q in o_images if np.linalg.norm(A * (q - c)) < 2.5)
            print("CENTRE %.6f %.6f %.6f %d" % (*(A * c), len(corners)))
            for q in corners:
                print("%.6f %.6f %.6f" % q)


main()
