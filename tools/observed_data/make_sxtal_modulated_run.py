#!/usr/bin/python3
"""A simulated single-crystal neutron data set of a displacively modulated phase.

The phase (P 1, a = 5.0, b = 6.0, c = 7.0 A, orthogonal) holds Ba (b = 0.507)
at (0.1, 0.2, 0.3), displaced by one wave of propagation vector k = (1/2, 0, 0)
with real amplitude R (A along the axes), and O (b = 0.5803) at (0.6, 0.7, 0.8)
without a wave.  Every atom is placed in each cell n of the 2 x 1 x 1
supercell at x + n + R cos(2 pi k.n) / (a, b, c), and F(H + m k) is summed by
brute force in P 1 over the supercell, normalised to one basic cell (the sum
of tools/structure_factors/make_modulated_reference.py).  I = scale |F|^2
with Gaussian noise of a fixed seed, sigma = sqrt(4 + (0.02 I)^2).

The same placed positions, in the supercell (x' = x / 2), are the
atom-coordinate reference of the phase.

Run from the source root: tools/observed_data/make_sxtal_modulated_run.py
Writes refinement/console/tests/data/sxtal/modulated.int, modulated_truth.txt
(case, value and agreement lines as truth.txt) and modulated_positions.txt
(label, cell n1 n2 n3 and the position in the supercell).
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_sxtal_run import agreement  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "sxtal")
CELL = np.array([5.0, 6.0, 7.0])
LAMBDA = 1.2
SCALE = 200.0
K = np.array([0.5, 0.0, 0.0])
SUPERCELL = (2, 1, 1)
WAVE = np.array([0.20, -0.15, 0.10])  # R of Ba, A
# label, b, x, Biso, wave
ATOMS = [("Ba", 0.507, np.array([0.1, 0.2, 0.3]), 0.4, WAVE),
         ("O", 0.5803, np.array([0.6, 0.7, 0.8]), 0.5, None)]


def cells():
    return [np.array([i, j, k]) for i in range(SUPERCELL[0]) for j in range(SUPERCELL[1])
            for k in range(SUPERCELL[2])]


def placed(x, wave, n):
    d = np.zeros(3) if wave is None else wave * math.cos(2 * math.pi * float(K @ n)) / CELL
    return x + n + d


def F2(q):
    s2 = 0.25 * float(np.sum((q / CELL) ** 2))
    F = 0j
    for _, b, x, B, wave in ATOMS:
        for n in cells():
            F += b * math.exp(-B * s2) * np.exp(2j * math.pi * float(q @ placed(x, wave, n)))
    return abs(F / len(cells())) ** 2


def reflections(n=4, s_max=0.55):
    out = []
    for m in (0, 1):
        for h in range(-n, n + 1):
            for k in range(0, n + 1):
                for l in range(-n, n + 1):
                    if k == 0 and (l < 0 or (l == 0 and h < 0)):
                        continue
                    q = np.array([h, k, l]) + m * K
                    if not q.any() or math.sqrt(0.25 * float(np.sum((q / CELL) ** 2))) > s_max:
                        continue
                    out.append(((h, k, l), m, q))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.RandomState(20261228)
    rows = []
    for hkl, m, q in reflections():
        I = SCALE * F2(q)
        sigma = math.sqrt(4.0 + (0.02 * I) ** 2)
        fo = I + sigma * rng.standard_normal()
        if fo < 3.0 * sigma:
            continue
        rows.append((hkl, m, round(fo, 2), round(sigma, 2), I))
    lines = ["Simulated single-crystal neutron data: displacively modulated phase",
             "(4i4,2f12.2,i5,3f8.4)",
             "  %.4f   0   0   0.0000   0.0000   0   0   0" % LAMBDA,
             "   1",
             "   1   0.5000   0.0000   0.0000"]
    for hkl, m, fo, sigma, _ in rows:
        lines.append("%4d%4d%4d%4d%12.2f%12.2f%5d%8.4f%8.4f%8.4f" % (hkl + (m, fo, sigma, 1, 0, 0, 0)))
    with open(os.path.join(OUT, "modulated.int"), "w") as f:
        f.write("\n".join(lines) + "\n")
    rf2, rf2w, rf, chi2 = agreement([r[2] for r in rows], [r[3] for r in rows],
                                     [r[4] for r in rows])
    truth = ["case modulated 0 0.0000 %d" % len(rows), "value Scale1 %.6f" % SCALE]
    for axis, v in zip("xyz", WAVE):
        truth.append("value R%s %.6f" % (axis, v))
    truth.append("agreement %.6f %.6f %.6f %.6f" % (rf2, rf2w, rf, chi2))
    with open(os.path.join(OUT, "modulated_truth.txt"), "w") as f:
        f.write("\n".join(truth) + "\n")
    with open(os.path.join(OUT, "modulated_positions.txt"), "w") as f:
        for label, _, x, _, wave in ATOMS:
            for n in cells():
                p = placed(x, wave, n) / np.array(SUPERCELL)
                p = p - np.floor(p)
                f.write("%s %d %d %d %.6f %.6f %.6f\n" % ((label,) + tuple(n) + tuple(p)))


if __name__ == "__main__":
    main()
