#!/usr/bin/python3
"""The magnetic structure factor F_M and the magnetic interaction vector
M_perp of every reflection of a single-crystal magnetic phase, for the
magnetic columns of the reflection listing of a whole KestranoC run
(console test TheMagneticColumnsOfTheSingleCrystalListing).

The reflections are those of magnetic_sat.int (satellites H + k of
k = (0, 0, 1/2)); the phase is its own: a monoclinic cell (a = 4.2,
b = 4.6, c = 5.1 A, beta = 101.5 degrees) with Mn1 at the origin, moment
(2.8, 0.9, 1.6), and Mn2 at (0.23, 0.61, 0.37), moment (-1.2, 2.0, 0.5)
(Bohr magnetons along the unit vectors of the axes, <j0> of Mn2+ from the
tables, B 0.3 and 0.4), so that F_M is complex and M_perp has all its
components.  F_M is the real-space sum over the doubled cell of
tools/structure_factors/make_magnetic_reference.py, per conventional cell;
M_perp = F_M - e (e . F_M) in Cartesian axes (a along x, b in the x-y
plane), e the unit vector along the reciprocal vector of H + k, given
back along the unit axis vectors.

Writes refinement/console/tests/data/sxtal/magnetic_vectors.txt: one line
"refl h k l ivk |M_perp|^2 ReFx ImFx ReFy ImFy ReFz ImFz ReMx ImMx ReMy
ImMy ReMz ImMz" per reflection.
Run: tools/observed_data/make_sxtal_magnetic_vectors.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
from make_magnetic_reference import I3, case_result, cell_matrix  # noqa: E402

DATA = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "sxtal")
CELL = [4.2, 4.6, 5.1, 90.0, 101.5, 90.0]
MN_J0 = [0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219]
K = [0.0, 0.0, 0.5]
ATOMS = [((0.0, 0.0, 0.0), 0.3, (2.8, 0.9, 1.6)), ((0.23, 0.61, 0.37), 0.4, (-1.2, 2.0, 0.5))]
PHASE = {"cell": CELL, "jbt": 1, "icent": 1, "kvecs": [K], "equiv": [1],
         "ops": [{"R": I3, "t": [0, 0, 0], "M": [I3], "phase": [0.0]}],
         "atoms": [{"x": list(x), "biso": B, "occ": 1.0, "R": list(m), "I": [0, 0, 0],
                    "magph": 0.0, "j0": MN_J0} for x, B, m in ATOMS]}


def reflections():
    out = []
    with open(os.path.join(DATA, "magnetic_sat.int")) as f:
        lines = f.read().splitlines()
    for line in lines[5:]:
        w = line.split()
        if len(w) >= 4:
            out.append((int(w[0]), int(w[1]), int(w[2]), int(w[3])))
    return out


def main():
    M = cell_matrix(*CELL)
    unit = M / np.array(CELL[:3])
    recip = np.linalg.inv(M).T
    rows = []
    for h, k, l, v in reflections():
        perp2, F = case_result(PHASE, {"hkl": [h, k, l], "kvec": v})
        q = recip @ (np.array([h, k, l], float) + (np.array(K) if v else 0.0))
        e = q / np.linalg.norm(q)
        Fc = unit @ F
        Mp = np.linalg.solve(unit, Fc - e * (e @ Fc))
        parts = [x for c in F for x in (c.real, c.imag)] + [x for c in Mp for x in (c.real, c.imag)]
        rows.append("refl %d %d %d %d %.6f " % (h, k, l, v, perp2) +
                    " ".join("%.6f" % x for x in parts))
    with open(os.path.join(DATA, "magnetic_vectors.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
