#!/usr/bin/python3
"""The nuclear and the magnetic |F|^2 of an antiferromagnet whose magnetic
cell is its nuclear cell (propagation vector k = 0), for the whole
KestranoC runs of the console test AZoneCentreVectorKeepsTheMagneticPart.

The phase (P 1, a = b = 4.6, c = 3.31 A, orthogonal), laid out like rutile
MnF2: Mn1 at the origin with the moment (0, 0, 4.6), Mn2 at (1/2, 1/2, 1/2)
with (0, 0, -4.6) (Bohr magnetons along the unit vectors of the axes), and
F at (x, x, 0), (-x, -x, 0), (1/2 + x, 1/2 - x, 1/2), (1/2 - x, 1/2 + x,
1/2) with x = 0.305.  The two Mn moments cancel on reflections of even
h + k + l and add on those of odd h + k + l, where the Mn pair has no
nuclear part; (0 0 l) has none either (the moments lie along c).

Summed directly over the six atoms of the cell:
  nuclear   F_N = sum b exp(-B s^2) exp(2 pi i h.r), b of the engine's
            table (Mn -0.373, F 0.5654, 1e-12 cm);
  magnetic  F_M = sum 0.2696 <j0(s)> exp(-B s^2) m exp(2 pi i h.r), <j0> of
            Mn2+ from the tables, and |F_M_perp|^2 = |F_M|^2 - |e.F_M|^2 with
            e the unit scattering vector.

Writes refinement/console/tests/data/zone_centre_reference.txt: one line
"refl h k l F2_nuclear F2_magnetic" per reflection of a half-space with
sin(theta)/lambda up to 0.37.
Run: /usr/bin/python3 tools/structure_factors/make_zone_centre_reference.py
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data",
                   "zone_centre_reference.txt")
CELL = np.array([4.6, 4.6, 3.31])
MN_J0 = [0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219]
X = 0.305
# label, b, position, Biso, moment
ATOMS = [("Mn1", -0.373, (0.0, 0.0, 0.0), 0.3, (0.0, 0.0, 4.6)),
         ("Mn2", -0.373, (0.5, 0.5, 0.5), 0.3, (0.0, 0.0, -4.6)),
         ("F1", 0.5654, (X, X, 0.0), 0.5, None),
         ("F2", 0.5654, (1 - X, 1 - X, 0.0), 0.5, None),
         ("F3", 0.5654, (0.5 + X, 0.5 - X, 0.5), 0.5, None),
         ("F4", 0.5654, (0.5 - X, 0.5 + X, 0.5), 0.5, None)]


def j0(s2):
    A, a, B, b, C, c, D = MN_J0
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D


def f2(h):
    q = np.array(h, float) / CELL           # Cartesian, 1/A (orthogonal cell)
    s2 = 0.25 * float(q @ q)
    nuclear = 0j
    magnetic = np.zeros(3, complex)
    for _, b, x, B, m in ATOMS:
        phase = np.exp(2j * math.pi * float(np.dot(h, x)))
        nuclear += b * math.exp(-B * s2) * phase
        if m is not None:
            magnetic += 0.2696 * j0(s2) * math.exp(-B * s2) * np.array(m) * phase
    e = q / np.linalg.norm(q)
    perp = magnetic - e * np.dot(e, magnetic)
    return abs(nuclear) ** 2, float(np.vdot(perp, perp).real)


def main():
    lines = []
    for h in range(0, 4):
        for k in range(-3, 4):
            for l in range(-3, 4):
                if h == 0 and (k < 0 or (k == 0 and l <= 0)):
                    continue
                if 0.5 * math.sqrt(sum((v / a) ** 2 for v, a in zip((h, k, l), CELL))) > 0.37:
                    continue
                n, m = f2((h, k, l))
                lines.append("refl %d %d %d %.6f %.6f" % (h, k, l, n, m))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
