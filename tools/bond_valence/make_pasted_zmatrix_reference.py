#!/usr/bin/python3
"""Where the engine must place the ketone of the Tesquin tests, by numpy.

The Z-matrix block Tesquin writes for the molecule puts its first atom at
the centre of the group with the orientation angles zero, in the Cartesian
frame of the cell (x along a, y in the ab plane).  Pasted with the angles
THETA, PHI and CHI set to those below, the group turns about that centre by
R = Rz(phi) Ry(theta) Rz(chi): x' = c + M^-1 R M (x - c), M the
orthogonalisation matrix.

Writes bond_valence/tesquin/tests/data/pasted_zmatrix_reference.txt:
  angles THETA PHI CHI                  degrees
  atom LABEL X Y Z                      placed fractional positions
  zmat LABEL N1 N2 N3 D ANGLE TORSION   distance to N1, angle with N2, the
                                        torsion with N3 (degrees, the
                                        molecule library's sign: minus the
                                        IUPAC dihedral) of the placed atoms
Run: tools/bond_valence/make_pasted_zmatrix_reference.py
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tesquin_reference import cr_orth  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "bond_valence", "tesquin", "tests",
                   "data", "pasted_zmatrix_reference.txt")
CELL = (10.0, 11.0, 12.0, 90.0, 100.0, 90.0)
# The molecule of the tests' ketone.cfl, in the order and with the labels of
# the block (C1 .. C5), and the connectivity Tesquin gives it.
ATOMS = [("C1", (0.10, 0.20, 0.30)), ("C2", (0.22, 0.20, 0.30)),
         ("C3", (0.03, 0.31, 0.30)), ("C4", (0.03, 0.09, 0.35)),
         ("C5", (0.15, 0.28, 0.41))]
CONNECTIVITY = [(0, 0, 0), (1, 0, 0), (1, 2, 0), (1, 2, 3), (1, 3, 2)]
THETA, PHI, CHI = 35.0, -50.0, 70.0


def rz(t):
    c, s = math.cos(t), math.sin(t)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(t):
    c, s = math.cos(t), math.sin(t)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def main():
    m = cr_orth(*CELL)
    r = rz(math.radians(PHI)) @ ry(math.radians(THETA)) @ rz(math.radians(CHI))
    centre = np.array(ATOMS[0][1])
    placed = [centre + np.linalg.solve(m, r @ (m @ (np.array(x) - centre))) for _, x in ATOMS]
    cart = [m @ p for p in placed]
    lines = ["angles %.1f %.1f %.1f" % (THETA, PHI, CHI)]
    for (label, _), p in zip(ATOMS, placed):
        lines.append("atom %s %.6f %.6f %.6f" % (label, *p))
    for j, (n1, n2, n3) in enumerate(CONNECTIVITY):
        if n1 == 0:
            continue
        p, a = cart[j], cart[n1 - 1]
        d = np.linalg.norm(p - a)
        angle = torsion = 0.0
        if n2:
            b = cart[n2 - 1]
            angle = math.degrees(math.acos(np.dot(p - a, b - a) / (d * np.linalg.norm(b - a))))
        if n3:
            b0, b1, b2 = a - p, cart[n2 - 1] - a, cart[n3 - 1] - cart[n2 - 1]
            n_1, n_2 = np.cross(b0, b1), np.cross(b1, b2)
            y = np.dot(np.cross(n_1, n_2), b1) / np.linalg.norm(b1)
            torsion = -math.degrees(math.atan2(y, np.dot(n_1, n_2)))
        lines.append("zmat %s %d %d %d %.5f %.3f %.3f" % (ATOMS[j][0], n1, n2, n3, d, angle, torsion))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
