#!/usr/bin/python3
"""The nuclear and the magnetic share of |F|^2 of a nuclear and magnetic
phase without propagation vector, for the reflection listing and files of
a whole KestranoC run (console test TheMagneticShareInTheListingAndFiles).

The phase (P 1, a = 4.2, b = 4.6, c = 5.1 A, orthogonal): Mn1 at the
origin with the moment (3, 0, 1), Mn2 at (0, 0, 1/2) with (-2, 0.5, -1.5)
(Bohr magnetons along the unit vectors of the axes), O1 at (1/2, 1/2, 1/4)
and O2 at (1/2, 1/2, 3/4).  Reflections with odd l have no nuclear part
(the Mn pair and the O pair cancel), and the sum of the moments
(1, 0.5, -0.5) puts a magnetic part on the nuclear reflections of even l.
Nuclear F from the scattering lengths of the engine's table (Mn -0.373,
O 0.5803, 1e-12 cm) with exp(-B s^2); magnetic |M_perp|^2 by the
real-space sum of make_magnetic_reference.py (0.2696 <j0> exp(-B s^2),
<j0> of Mn2+ from the tables).

Writes refinement/console/tests/data/magnetic_share_reference.txt: one
line "refl h k l F2_nuclear F2_magnetic" per reflection of a half-space
with sin(theta)/lambda up to 0.4.
Run: /usr/bin/python3 tools/structure_factors/make_magnetic_share_reference.py
"""
import math
import os

import numpy as np

from make_magnetic_reference import I3, case_result

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data",
                   "magnetic_share_reference.txt")
CELL = [4.2, 4.6, 5.1, 90.0, 90.0, 90.0]
MN_J0 = [0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219]
# label, b, position, Biso, moment
ATOMS = [("Mn1", -0.373, (0.0, 0.0, 0.0), 0.3, (3.0, 0.0, 1.0)),
         ("Mn2", -0.373, (0.0, 0.0, 0.5), 0.3, (-2.0, 0.5, -1.5)),
         ("O1", 0.5803, (0.5, 0.5, 0.25), 0.5, None),
         ("O2", 0.5803, (0.5, 0.5, 0.75), 0.5, None)]
PHASE = {"cell": CELL, "jbt": 10, "icent": 1, "kvecs": [], "equiv": [],
         "ops": [{"R": I3, "t": [0, 0, 0], "M": [I3], "phase": [0.0]}],
         "atoms": [{"x": list(x), "biso": B, "occ": 1.0, "R": list(m), "I": [0, 0, 0],
                    "magph": 0.0, "j0": MN_J0}
                   for _, _, x, B, m in ATOMS if m is not None]}


def stl2(h):
    return 0.25 * sum((h[i] / CELL[i]) ** 2 for i in range(3))


def nuclear(h):
    s2 = stl2(h)
    F = sum(b * math.exp(-B * s2) * np.exp(2j * math.pi * float(np.dot(h, x)))
            for _, b, x, B, _ in ATOMS)
    return abs(F) ** 2


def main():
    lines = []
    n = 3
    for h in range(0, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n - 1, n + 2):
                if h == 0 and (k < 0 or (k == 0 and l <= 0)):
                    continue
                q = (h, k, l)
                if math.sqrt(stl2(q)) > 0.4:
                    continue
                m2, _ = case_result(PHASE, {"hkl": list(q), "kvec": 0})
                lines.append("refl %d %d %d %.6f %.6f" % (h, k, l, nuclear(q), m2))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
