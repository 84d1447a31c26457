#!/usr/bin/env python3
"""Golden listing of the crystallographic components of spherical moments.

The atoms of the "spherical" case of make_magnetic_reference.py (labels M1,
M2 as the engine's test gives them): R and I from modulus, azimuth and polar
angle in the Cartesian frame of the cell (a along x, b in the x-y plane),
then as components along the unit vectors of the axes.  Writes
refinement/engine/structure_factors/tests/data/moment_listing_spherical.txt.

Run:  /usr/bin/python3 tools/structure_factors/make_moment_listing_reference.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from make_magnetic_reference import cell_matrix, spherical  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "engine",
                   "structure_factors", "tests", "data", "moment_listing_spherical.txt")

CELL = [5.1, 6.3, 7.4, 90, 101.5, 90]
ATOMS = [("M1", [2.5, 30.0, 65.0], [1.2, 110.0, 40.0], 0.07),
         ("M2", [1.8, -20.0, 120.0], [0.6, 10.0, 80.0], 0.2)]


def main():
    M = cell_matrix(*CELL)
    unit = M / np.array(CELL[:3])
    lines = ["", " => Crystallographic components of Fourier Coefficients of Magnetic Moments", "",
             "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)",
             ""]
    for label, R, I, phase in ATOMS:
        r = np.linalg.solve(unit, spherical(*R))
        i = np.linalg.solve(unit, spherical(*I))
        lines.append("  " + f"{label:<6}" + "".join(f"{v:10.4f}" for v in [*r, *i, phase]))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
