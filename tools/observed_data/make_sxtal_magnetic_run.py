#!/usr/bin/python3
"""A simulated single-crystal neutron data set of a nuclear and magnetic phase.

The phase (P 1, a = 4.2, b = 4.6, c = 5.1 A, orthogonal) holds Mn (b = -0.373,
<j0> of Mn2+: A a B b C c D = 0.422 17.684 0.5948 6.005 0.0043 -0.609
-0.0219, the tables' values) at the origin and O (b = 0.5803) at the cell
centre; the moment of Mn (Rx, Ry, Rz in Bohr magnetons along the axes)
alternates along c: propagation vector k = (0, 0, 1/2).  The fundamentals
are the nuclear |F|^2 summed directly; the satellites H + k the |M_perp|^2 of
the moments of the doubled cell summed in real space by the brute-force sum
of tools/structure_factors/make_magnetic_reference.py.  I = scale |F|^2 with
Gaussian noise of a fixed seed, sigma = sqrt(4 + (0.02 I)^2).

Run from the source root: tools/observed_data/make_sxtal_magnetic_run.py
Writes refinement/console/tests/data/sxtal/magnetic.int (every
reflection, for the phase of job type 10), magnetic_sat.int (the
satellites alone, for the magnetic atom as a phase of job type 1) and
magnetic_truth.txt (case, value and agreement lines as truth.txt).
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
from make_magnetic_reference import case_result  # noqa: E402
from make_sxtal_run import agreement  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "sxtal")
CELL = [4.2, 4.6, 5.1, 90.0, 90.0, 90.0]
LAMBDA = 1.2
SCALE = 300.0
MOMENT = [2.8, 0.9, 1.6]
MN_J0 = [0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219]
# label, b, x, Biso
NUCLEI = [("Mn", -0.373, (0.0, 0.0, 0.0), 0.3), ("O", 0.5803, (0.5, 0.5, 0.5), 0.5)]
IDENT = [1, 0, 0, 0, 1, 0, 0, 0, 1]
PHASE = {"cell": CELL, "jbt": 10, "icent": 1, "kvecs": [[0.0, 0.0, 0.5]], "equiv": [1],
         "ops": [{"R": IDENT, "t": [0, 0, 0], "M": [IDENT], "phase": [0.0]}],
         "atoms": [{"x": [0.0, 0.0, 0.0], "biso": 0.3, "occ": 1.0, "R": MOMENT, "I": [0, 0, 0],
                    "magph": 0.0, "j0": MN_J0}]}


def stl2(q):
    return 0.25 * sum((q[i] / CELL[i]) ** 2 for i in range(3))


def nuclear(h):
    s2 = stl2(h)
    F = sum(b * math.exp(-B * s2) * np.exp(2j * math.pi * float(np.dot(h, x)))
            for _, b, x, B in NUCLEI)
    return abs(F) ** 2


def reflections(n=3, s_max=0.5):
    """A half-space of fundamentals (m = 0) and satellites H + k (m = 1)."""
    out = []
    for m in (0, 1):
        for h in range(0, n + 1):
            for k in range(-n, n + 1):
                for l in range(-n, n + 1):
                    if h == 0 and (k < 0 or (k == 0 and l < 0)):
                        continue
                    q = (h, k, l + 0.5 * m)
                    if q == (0, 0, 0) or math.sqrt(stl2(q)) > s_max:
                        continue
                    out.append(((h, k, l), m))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.RandomState(20261227)
    rows = []
    for hkl, m in reflections():
        if m == 0:
            F2 = nuclear(hkl)
        else:
            F2, _ = case_result(PHASE, {"hkl": list(hkl), "kvec": 1})
        I = SCALE * F2
        sigma = math.sqrt(4.0 + (0.02 * I) ** 2)
        fo = I + sigma * rng.standard_normal()
        if fo < 3.0 * sigma:
            continue
        rows.append((hkl, m, round(fo, 2), round(sigma, 2), I))
    truth = []
    for name, kept in (("magnetic", rows), ("magnetic_sat", [r for r in rows if r[1] == 1])):
        truth += write_case(name, kept)
    with open(os.path.join(OUT, "magnetic_truth.txt"), "w") as f:
        f.write("\n".join(truth) + "\n")


def write_case(name, rows):
    lines = ["Simulated single-crystal neutron data: nuclear and magnetic phase",
             "(4i4,2f12.2,i5,3f8.4)",
             "  %.4f   0   0   0.0000   0.0000   0   0   0" % LAMBDA,
             "   1",
             "   1   0.0000   0.0000   0.5000"]
    for hkl, m, fo, sigma, _ in rows:
        lines.append("%4d%4d%4d%4d%12.2f%12.2f%5d%8.4f%8.4f%8.4f" % (hkl + (m, fo, sigma, 1, 0, 0, 0)))
    with open(os.path.join(OUT, name + ".int"), "w") as f:
        f.write("\n".join(lines) + "\n")
    rf2, rf2w, rf, chi2 = agreement([r[2] for r in rows], [r[3] for r in rows],
                                     [r[4] for r in rows])
    truth = ["case %s 0 0.0000 %d" % (name, len(rows)), "value Scale1 %.6f" % SCALE]
    for label, v in zip(("Rx_Mn", "Ry_Mn", "Rz_Mn"), MOMENT):
        truth.append("value %s %.6f" % (label, v))
    truth.append("agreement %.6f %.6f %.6f %.6f" % (rf2, rf2w, rf, chi2))
    return truth

if __name__ == "__main__":
    main()
